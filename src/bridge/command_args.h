#pragma once

#include "bridge/command_call.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zelvani::bridge {

// Named arguments of a command: the top-level keys of its JSON body. Every
// error is the text the page's promise rejects with.
class CommandArgs {
public:
    CommandArgs(std::string_view command, const InvokeBody& body) : m_command(command), m_body(body) {}
    explicit CommandArgs(const CommandCall& call) : CommandArgs(call.command, call.body) {}

    std::expected<nlohmann::json, std::string> value(std::string_view key) const;
    std::expected<std::string, std::string> string(std::string_view key) const;
    // string() as a view into the body, valid while the body lives: for an
    // argument that is only looked at, which may be megabytes long.
    std::expected<std::string_view, std::string> text(std::string_view key) const;
    std::expected<bool, std::string> boolean(std::string_view key) const;
    std::expected<std::uint32_t, std::string> u32(std::string_view key) const;
    // Absent or null gives nullopt; any other non-string fails.
    std::expected<std::optional<std::string>, std::string> optional_string(std::string_view key) const;
    // A channel argument: the callback id of the page-side channel.
    std::expected<std::uint32_t, std::string> channel(std::string_view key) const;

private:
    // The value under `key`, or the error text for a raw body or a missing key.
    std::expected<const nlohmann::json*, std::string> lookup(std::string_view key, bool required) const;

    std::string m_command;
    const InvokeBody& m_body;
};

// The refusal of an argument that does not read as its command needs:
// "invalid args `key` for command `command`: reason". Every command uses it,
// including for argument shapes the readers above do not cover.
std::string invalid_args(std::string_view command, std::string_view key, std::string_view reason);

// "__CHANNEL__:<id>" read as the id; the error names the value and the form.
std::expected<std::uint32_t, std::string> parse_channel_argument(std::string_view value);

} // namespace zelvani::bridge
