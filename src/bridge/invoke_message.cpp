/*
 * Reads a message-transport text into an InvokeMessage, or returns the text of the first fault
 * found. parse_invoke_message bounds the size and nesting, then takes the fields in a fixed order,
 * which decides the fault reported when several are wrong. The field helpers return a value or an
 * error, while read_options writes straight into the result. That result is handed out only once
 * every step has succeeded, so a caller never sees a half-filled message.
 */
#include "bridge/invoke_message.h"

#include "bridge/json_reader.h"
#include "bridge/json_values.h"
#include "bridge/limits.h"
#include "bridge/names.h"
#include "support/text.h"

#include <limits>

namespace zelvani::bridge {

namespace {

using nlohmann::json;

std::string missing(std::string_view field)
{
    return "missing field " + backquoted(field);
}

std::string wrong_type(std::string_view field, std::string_view expected)
{
    return "invalid type for field " + backquoted(field) + ": expected " + std::string(expected);
}

std::expected<std::string, std::string> string_field(const json& message, std::string_view field)
{
    const auto found = message.find(field);
    if (found == message.end())
        return std::unexpected(missing(field));
    if (!found->is_string())
        return std::unexpected(wrong_type(field, "a string"));
    return found->get<std::string>();
}

std::expected<std::uint32_t, std::string> id_field(const json& message, std::string_view field)
{
    const auto found = message.find(field);
    if (found == message.end())
        return std::unexpected(missing(field));
    // Integers only: the page sends ids drawn as 32-bit unsigned values,
    // and anything else (fractions, negatives, huge numbers) is no id of ours.
    if (!is_u32(*found))
        return std::unexpected(wrong_type(field, "an unsigned 32-bit integer"));
    return static_cast<std::uint32_t>(found->get<std::uint64_t>());
}

// Absent or null options are valid and leave the defaults: no headers and custom_protocol_blocked
// false. On failure `out` may already hold some of the headers, so the caller must drop it.
std::expected<void, std::string> read_options(const json& message, InvokeMessage& out)
{
    const auto options = message.find("options");
    if (options == message.end() || options->is_null())
        return {};
    if (!options->is_object())
        return std::unexpected(wrong_type("options", "an object or null"));

    // Null is refused here, unlike for options and headers: the flag is either absent or a
    // boolean.
    if (const auto blocked = options->find("customProtocolIpcBlocked"); blocked != options->end()) {
        if (!blocked->is_boolean())
            return std::unexpected(wrong_type("customProtocolIpcBlocked", "a boolean"));
        out.custom_protocol_blocked = blocked->get<bool>();
    }
    const auto headers = options->find("headers");
    if (headers == options->end() || headers->is_null())
        return {};
    if (!headers->is_object())
        return std::unexpected(wrong_type("headers", "an object of strings"));
    // Counted before the loop, so an object with too many headers is refused before any of them is
    // copied.
    if (auto fits = check_header_count(headers->size()); !fits)
        return std::unexpected(fits.error());
    // The JSON object is sorted by name, so headers are appended in that order, not the page's.
    // Names differing only in case are separate keys: with "x-a" and "X-A" both are appended,
    // "X-A" first, and that is the one Headers::find returns.
    for (const auto& [name, value] : headers->items()) {
        if (!value.is_string())
            return std::unexpected(wrong_type("headers", "an object of strings"));
        // A reference into the parsed message; the string is copied only when append takes it,
        // after every check has passed.
        const auto& text = value.get_ref<const std::string&>();
        if (!is_valid_header_name(name) || !support::is_valid_header_value(text))
            return std::unexpected("invalid header " + backquoted(name) + " " + backquoted(text));
        if (auto fits = check_header_size(name, text); !fits)
            return std::unexpected(fits.error());
        out.headers.append(name, text);
    }
    return {};
}

} // namespace

std::expected<InvokeMessage, std::string> parse_invoke_message(std::string_view text)
{
    // Measures the whole message, not the payload alone, and does so before any parsing work; a
    // text of exactly the limit passes.
    if (text.size() > limits::max_body_bytes)
        return std::unexpected("message is larger than " + std::to_string(limits::max_body_bytes) + " bytes");
    // The message object holds the payload, one level down; the ceiling is
    // the payload's.
    auto parsed = read_json(text, limits::max_payload_nesting + 1,
                            nesting_text(limits::max_payload_nesting, "payload"));
    if (!parsed)
        return std::unexpected(parsed.error());
    json& message = *parsed;
    // Needed before the lookups: find on an array or a string just reports no match, so the page
    // would be told that "cmd" is missing instead of that the message has the wrong shape.
    if (!message.is_object())
        return std::unexpected("invalid type: expected an invoke message object");

    InvokeMessage out;
    auto command = string_field(message, "cmd");
    if (!command)
        return std::unexpected(command.error());
    out.command = std::move(*command);
    auto callback = id_field(message, "callback");
    if (!callback)
        return std::unexpected(callback.error());
    out.callback = *callback;
    auto error = id_field(message, "error");
    if (!error)
        return std::unexpected(error.error());
    out.error = *error;
    if (auto options = read_options(message, out); !options)
        return std::unexpected(options.error());
    // Only absence is a fault. An explicit null is found like any other value and becomes a null
    // payload.
    const auto payload = message.find("payload");
    if (payload == message.end())
        return std::unexpected(missing("payload"));
    // Moved, not copied, since it can make up most of the message. This empties only the payload
    // member, so the key can still be read from the message afterwards.
    out.payload = std::move(*payload);
    // Only presence and type are checked here; a wrong key still reads as a complete message.
    auto key = string_field(message, names::invoke_key_field);
    if (!key)
        return std::unexpected(key.error());
    out.invoke_key = std::move(*key);
    return out;
}

} // namespace zelvani::bridge
