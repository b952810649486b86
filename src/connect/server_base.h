#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvani::connect {

// The environment variable that points the shell at a server.
inline constexpr const char* server_variable_name = "ZELVANI_SERVER";

// The raw bytes of ZELVANI_SERVER, or nullopt when it is unset, taken out
// of the environment, so that no process the shell starts (the engine's web
// processes run the pages) inherits the password the address may carry.
// The server check gets the address on its standard input instead.
//
// Call it once, before any thread exists: changing the environment races
// every reader on another thread. The copy stands for the variable at every
// connect, with the same value: a running process's environment cannot be
// changed from outside, so reading it again would give the same bytes.
std::optional<std::string> take_server_variable();

// The server base for one connect: `default_base` when the variable is unset
// or not valid UTF-8; otherwise its value with every trailing "/" removed and
// nothing else touched. An empty or all-slash value gives an empty base on
// purpose: the user asked for a server, so we must not silently use ours.
std::string server_base_from(const std::optional<std::string>& variable, std::string_view default_base);

} // namespace zelvani::connect
