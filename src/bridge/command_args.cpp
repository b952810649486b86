/*
 * Reads single arguments from a command's body and words the errors for those that do not fit. The
 * member readers start from lookup(), which finds the key, and then check the type themselves;
 * string() goes through text(), and channel() leaves the format to parse_channel_argument().
 * Errors quote the offending value, so its depth is checked before it is serialised.
 */
#include "bridge/command_args.h"

#include "bridge/headers.h"
#include "bridge/json_reader.h"
#include "bridge/json_values.h"
#include "bridge/limits.h"
#include "bridge/names.h"

#include <limits>

namespace zelvani::bridge {

namespace {

using nlohmann::json;

// Values from the page are already within the ceiling when they are read;
// this also holds the line for values made any other way, since quoting a
// value serialises it recursively.
bool too_deep(const json& value)
{
    return nests_deeper_than(value, limits::max_payload_nesting);
}

// The number 5 where a string is wanted gives "invalid type: number", then the quoted 5, then
// "expected a string". A value nested too deeply is described by its type alone.
std::string invalid_type(const json& value, std::string_view expected)
{
    if (too_deep(value))
        return "invalid type: " + std::string(value.type_name()) + " nested deeper than "
            + std::to_string(limits::max_payload_nesting) + " levels, expected " + std::string(expected);
    return "invalid type: " + std::string(value.type_name()) + " " + backquoted(dump_json(value)) + ", expected "
        + std::string(expected);
}

} // namespace

std::string invalid_args(std::string_view command, std::string_view key, std::string_view reason)
{
    return "invalid args " + backquoted(key) + " for command " + backquoted(command) + ": " + std::string(reason);
}

// Has three outcomes: an error, a pointer to the value inside the body, or a null pointer for an
// absent key that is not required. Only callers passing `required` as false need to test for null.
// A bytes payload is an error either way.
std::expected<const json*, std::string> CommandArgs::lookup(std::string_view key, bool required) const
{
    const json* body = std::get_if<json>(&m_body);
    if (!body)
        return std::unexpected("command " + m_command + " expected a value for key " + std::string(key)
                               + " but the IPC call used a bytes payload");
    // A JSON body that is not an object, such as an array or null, counts as one without the key.
    const auto found = body->is_object() ? body->find(key) : body->end();
    if (found == body->end()) {
        if (!required)
            return nullptr;
        return std::unexpected(
            invalid_args(m_command, key, "command " + m_command + " missing required key " + std::string(key)));
    }
    return &*found;
}

std::expected<json, std::string> CommandArgs::value(std::string_view key) const
{
    auto found = lookup(key, true);
    if (!found)
        return std::unexpected(found.error());
    // Checked before the return, which copies the whole value and recurses into its nested parts.
    if (too_deep(**found))
        return std::unexpected(invalid_args(m_command, key, nesting_text(limits::max_payload_nesting)));
    return **found;
}

// Copies what text() finds, so the result does not depend on the body staying alive.
std::expected<std::string, std::string> CommandArgs::string(std::string_view key) const
{
    auto found = text(key);
    if (!found)
        return std::unexpected(std::move(found.error()));
    return std::string(*found);
}

// The view points into the body and is valid only while that string exists unchanged; use string()
// to keep the text longer.
std::expected<std::string_view, std::string> CommandArgs::text(std::string_view key) const
{
    auto found = lookup(key, true);
    if (!found)
        return std::unexpected(found.error());
    if (!(*found)->is_string())
        return std::unexpected(invalid_args(m_command, key, invalid_type(**found, "a string")));
    return (*found)->get_ref<const std::string&>();
}

std::expected<bool, std::string> CommandArgs::boolean(std::string_view key) const
{
    auto found = lookup(key, true);
    if (!found)
        return std::unexpected(found.error());
    if (!(*found)->is_boolean())
        return std::unexpected(invalid_args(m_command, key, invalid_type(**found, "a boolean")));
    return (*found)->get<bool>();
}

std::expected<std::uint32_t, std::string> CommandArgs::u32(std::string_view key) const
{
    auto found = lookup(key, true);
    if (!found)
        return std::unexpected(found.error());
    const json& value = **found;
    // The cast below narrows from 64 bits, so it relies on this check to keep out anything above
    // 4294967295.
    if (!is_u32(value))
        return std::unexpected(invalid_args(m_command, key, invalid_type(value, "an unsigned 32-bit integer")));
    return static_cast<std::uint32_t>(value.get<std::uint64_t>());
}

std::expected<std::optional<std::string>, std::string> CommandArgs::optional_string(std::string_view key) const
{
    auto found = lookup(key, false);
    if (!found)
        return std::unexpected(found.error());
    // A missing key and an explicit null both read as no value, while any other non-string is
    // still an error.
    if (!*found || (*found)->is_null())
        return std::optional<std::string>();
    if (!(*found)->is_string())
        return std::unexpected(invalid_args(m_command, key, invalid_type(**found, "a string")));
    return std::optional<std::string>((*found)->get<std::string>());
}

std::expected<std::uint32_t, std::string> CommandArgs::channel(std::string_view key) const
{
    auto found = lookup(key, true);
    if (!found)
        return std::unexpected(found.error());
    const json& value = **found;
    // A string is passed as it is, because dump_json would add JSON quotes in front of the prefix.
    if (value.is_string())
        return parse_channel_argument(value.get_ref<const std::string&>());
    // Only the type name, "array" or "object", is passed on, since dumping the value would recurse
    // through all its levels.
    if (too_deep(value))
        return parse_channel_argument(std::string(value.type_name()));
    return parse_channel_argument(dump_json(value));
}

// The prefix must open the text and the id must be all that follows: the prefix with 7 after it
// gives 7, with +7 it is refused. Each failure quotes the whole value, not just the digits.
std::expected<std::uint32_t, std::string> parse_channel_argument(std::string_view value)
{
    const auto fail = [&] {
        return std::unexpected("invalid channel value " + backquoted(value) + ", expected a string in the "
                               + backquoted(std::string(names::channel_argument_prefix) + "ID") + " format");
    };
    if (!value.starts_with(names::channel_argument_prefix))
        return fail();
    const std::string_view digits = value.substr(names::channel_argument_prefix.size());
    // The page writes the id itself, in plain decimal; a sign is no id.
    if (digits.starts_with('+'))
        return fail();
    const auto id = parse_decimal_u32(digits);
    if (!id)
        return fail();
    return *id;
}

} // namespace zelvani::bridge
