/*
 * Turns named values of a JSON argument object into C++ values, or into a refusal text that names
 * the key and the command. The typed readers first fetch the value through required and pass its
 * error on unchanged, then check the JSON type themselves and word their own refusal with invalid.
 * Failures travel as the error side of std::expected, and no state is kept between calls.
 */
#include "notification/command_args.h"

#include "bridge/names.h"

#include <charconv>
#include <limits>

namespace zelvani::notification::args {

namespace {

std::string backquoted(std::string_view text)
{
    return "`" + std::string(text) + "`";
}

std::string invalid_type(const nlohmann::json& got, std::string_view expected)
{
    return "invalid type: " + std::string(got.type_name()) + ", expected " + std::string(expected);
}

} // namespace

std::string invalid(std::string_view command, std::string_view key, std::string_view reason)
{
    return "invalid args " + backquoted(key) + " for command " + backquoted(command) + ": " + std::string(reason);
}

std::expected<const nlohmann::json*, std::string> required(const nlohmann::json& args, std::string_view command,
                                                           std::string_view key)
{
    // Arguments that are no object, such as null or an array, are reported as a missing key. A key
    // holding null counts as present and is left to the typed readers. The returned pointer refers
    // into args, so args must outlive it.
    if (args.is_object()) {
        if (auto it = args.find(key); it != args.end())
            return &*it;
    }
    return std::unexpected(invalid(command, key,
                                   "command " + std::string(command) + " missing required key " + std::string(key)));
}

std::expected<std::string, std::string> text(const nlohmann::json& args, std::string_view command,
                                             std::string_view key)
{
    auto value = required(args, command, key);
    if (!value)
        return std::unexpected(value.error());
    if (!(*value)->is_string())
        return std::unexpected(invalid(command, key, invalid_type(**value, "a string")));
    return (*value)->get<std::string>();
}

std::expected<std::uint32_t, std::string> uint32(const nlohmann::json& args, std::string_view command,
                                                 std::string_view key)
{
    auto value = required(args, command, key);
    if (!value)
        return std::unexpected(value.error());
    const nlohmann::json& v = **value;
    // A JSON reader stores 11 as unsigned and a value built in C++ may store
    // it as signed; both are the same number.
    const bool in_range = v.is_number_unsigned()
        ? v.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max()
        : v.is_number_integer() && v.get<std::int64_t>() >= 0
            && v.get<std::int64_t>() <= std::int64_t { std::numeric_limits<std::uint32_t>::max() };
    // Negative numbers, 4294967296 and floats such as 11.0 all end here.
    if (!in_range)
        return std::unexpected(invalid(command, key, invalid_type(v, "an unsigned 32-bit integer")));
    // Reading a signed value as unsigned is harmless now, because the range check has ruled out
    // negatives.
    return static_cast<std::uint32_t>(v.get<std::uint64_t>());
}

std::expected<std::uint32_t, std::string> channel(const nlohmann::json& args, std::string_view command,
                                                  std::string_view key)
{
    auto value = required(args, command, key);
    if (!value)
        return std::unexpected(value.error());
    const nlohmann::json& v = **value;
    // A string is shown without JSON quotes; other types are serialised, with invalid UTF-8
    // replaced because the default handler would throw.
    const std::string shown = v.is_string() ? v.get<std::string>()
                                          : v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const auto reason = "invalid channel value " + backquoted(shown) + ", expected a string in the "
        + backquoted(std::string(bridge::names::channel_argument_prefix) + "ID") + " format";
    if (!v.is_string() || !shown.starts_with(bridge::names::channel_argument_prefix))
        return std::unexpected(invalid(command, key, reason));

    // This view points into shown, which must stay alive while the digits are parsed.
    const std::string_view digits = std::string_view(shown).substr(bridge::names::channel_argument_prefix.size());
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    // The whole remainder must be one number: "12x" stops early at the x, "-1" does not parse as
    // unsigned, and 4294967296 overflows.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::unexpected(invalid(command, key, reason));
    return id;
}

} // namespace zelvani::notification::args
