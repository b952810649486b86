#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

// Reading the named arguments of the plugin's page commands, with the error
// texts of the invoke protocol, so a page sees the same refusals here as from
// any other command.
namespace zelvani::notification::args {

// "invalid args `key` for command `command`: reason"
std::string invalid(std::string_view command, std::string_view key, std::string_view reason);

// The argument `key` of `args`, or the invalid-args text for a missing key.
std::expected<const nlohmann::json*, std::string> required(const nlohmann::json& args, std::string_view command,
                                                           std::string_view key);

// A required text argument.
std::expected<std::string, std::string> text(const nlohmann::json& args, std::string_view command,
                                             std::string_view key);

// A required unsigned 32-bit number.
std::expected<std::uint32_t, std::string> uint32(const nlohmann::json& args, std::string_view command,
                                                 std::string_view key);

// A required page channel ("__CHANNEL__:" + decimal callback id); returns
// the callback id.
std::expected<std::uint32_t, std::string> channel(const nlohmann::json& args, std::string_view command,
                                                  std::string_view key);

} // namespace zelvani::notification::args
