#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvani::connect {

// The environment variable that points the shell at a server.
inline constexpr const char* server_variable_name = "ZELVANI_SERVER";

// The raw bytes of ZELVANI_SERVER, or nullopt when it is unset. Read afresh
// at every connect so a retry sees a changed environment.
std::optional<std::string> read_server_variable();

// The server base for one connect: `default_base` when the variable is unset
// or not valid UTF-8; otherwise its value with every trailing "/" removed and
// nothing else touched. An empty or all-slash value gives an empty base on
// purpose: the user asked for a server, so we must not silently use ours.
std::string server_base_from(const std::optional<std::string>& variable, std::string_view default_base);

} // namespace zelvani::connect
