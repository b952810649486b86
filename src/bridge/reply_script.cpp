/*
 * Builds the script texts the shell evaluates in a page, and the JSON text for raw bytes. A
 * reply's JSON goes through reply_value, which picks plain text or the JSON.parse form, and the
 * result is the value expression for run_callback_script. The functions share no state and only
 * return strings.
 */
#include "bridge/reply_script.h"

#include "bridge/invoke_types.h"
#include "bridge/names.h"

namespace zelvani::bridge {

namespace {

constexpr std::string_view json_parse_open = "JSON.parse('";
constexpr std::string_view json_parse_close = "')";

bool is_object_or_array(std::string_view json_text)
{
    return json_text.starts_with('{') || json_text.starts_with('[');
}

// Must count exactly what json_parse_form writes, since that reserves by it and reply_value tests
// it against the limit. For ["it's"] that is 12 + 8 + 2, plus 1 for the escaped quote, so 23.
std::size_t json_parse_form_size(std::string_view json_text)
{
    std::size_t size = json_parse_open.size() + json_text.size() + json_parse_close.size();
    for (char c : json_text) {
        if (c == '\\' || c == '\'')
            ++size;
    }
    return size;
}

// Writes a text as a JSON string literal with every non-ASCII character
// escaped, so the script stays plain ASCII whatever the text holds.
std::string ascii_string_literal(std::string_view text)
{
    // The replace handler turns invalid UTF-8 into U+FFFD, where the default handler would throw.
    return nlohmann::json(std::string(text)).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::string json_parse_form(std::string_view json_text)
{
    std::string out;
    out.reserve(json_parse_form_size(json_text));
    out += json_parse_open;
    // The script literal strips one level of backslashes before JSON.parse sees the text, so a
    // JSON \n has to be written as \\n.
    for (char c : json_text) {
        if (c == '\\' || c == '\'')
            out += '\\';
        out += c;
    }
    out += json_parse_close;
    return out;
}

std::string reply_value(std::string_view json_text)
{
    // The size is counted before anything is built, so a huge reply never
    // makes a second huge copy only to throw it away.
    if (json_text.size() > json_parse_threshold && is_object_or_array(json_text)
        && json_parse_form_size(json_text) < json_parse_form_limit)
        return json_parse_form(json_text);
    return std::string(json_text);
}

std::string run_callback_script(std::uint32_t callback_id, std::string_view value_expression)
{
    std::string script = "window.";
    script += names::bridge_object;
    script += ".runCallback(";
    script += std::to_string(callback_id);
    script += ", ";
    script += value_expression;
    script += ')';
    return script;
}

std::string byte_array_json(std::string_view bytes)
{
    std::string out = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out += ',';
        // Without the cast, a platform with signed char would print byte 0xFF as -1 instead of
        // 255.
        out += std::to_string(static_cast<unsigned char>(bytes[i]));
    }
    out += ']';
    return out;
}

std::string console_error_script(std::string_view text)
{
    return "console.error(" + ascii_string_literal(text) + ")";
}

// With callback_id 7 and data_id 3, the page sends "3" as a header value, which has to be text,
// and then calls runCallback(7, response).
std::string fetch_channel_data_script(std::uint32_t callback_id, std::uint32_t data_id)
{
    const std::string bridge = "window." + std::string(names::bridge_object);
    return bridge + ".invoke(" + ascii_string_literal(names::fetch_channel_data_command) + ", null, { headers: { "
        + ascii_string_literal(names::channel_id_header) + ": " + ascii_string_literal(std::to_string(data_id))
        + " } }).then((response) => " + bridge + ".runCallback(" + std::to_string(callback_id)
        + ", response)).catch(console.error)";
}

} // namespace zelvani::bridge
