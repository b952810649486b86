/*
 * Fills the placeholders of a page script with prepared values. The factories of TemplateValue
 * bring each value into its final text, and render_script copies the script from left to right,
 * putting in the text whose token matches. The first bad placeholder ends the run with an error,
 * and no partial script is returned.
 */
#include "bridge/script_template.h"

#include "bridge/invoke_types.h"
#include "bridge/reply_script.h"

#include <algorithm>

namespace zelvani::bridge {

namespace {

constexpr std::string_view placeholder_open = "__ZELVANI_TEMPLATE_";
constexpr std::string_view placeholder_close = "__";

bool is_token_char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

} // namespace

TemplateValue TemplateValue::json(std::string_view token, const nlohmann::json& value)
{
    // Uses the JSON.parse form whatever the length, unlike reply_value, which keeps short values
    // as plain text.
    return { token, Kind::Json, json_parse_form(JsonText::from(value).text()) };
}

TemplateValue TemplateValue::raw(std::string_view token, std::string text)
{
    return { token, Kind::Raw, std::move(text) };
}

std::expected<std::string, std::string> render_script(std::string_view script, std::span<const TemplateValue> values)
{
    std::string out;
    out.reserve(script.size());
    std::size_t at = 0;
    while (true) {
        const std::size_t open = script.find(placeholder_open, at);
        if (open == std::string_view::npos) {
            out.append(script.substr(at));
            return out;
        }
        // The token runs to the "__" that ends the placeholder: the longest
        // run of token characters, less its closing underscores.
        std::size_t end = open + placeholder_open.size();
        // In "__ZELVANI_TEMPLATE_INVOKE_KEY__;" the run stops at ";" and the token is INVOKE_KEY.
        // A placeholder followed directly by a capital, digit or underscore would run on into it.
        while (end < script.size() && is_token_char(script[end]))
            ++end;
        const std::string_view whole = script.substr(open, end - open);
        // The size test refuses an empty token and keeps the subtraction below from wrapping: the
        // 19-character opening plus one "_" also ends in "__", but 20 - 19 - 2 is below zero.
        if (!whole.ends_with(placeholder_close) || whole.size() <= placeholder_open.size() + placeholder_close.size())
            return std::unexpected("malformed placeholder in page script: " + std::string(whole));
        const std::string_view token = whole.substr(placeholder_open.size(),
                                                    whole.size() - placeholder_open.size() - placeholder_close.size());
        // If a token is given twice, the first value is used.
        const auto value = std::ranges::find(values, token, &TemplateValue::token);
        if (value == values.end())
            return std::unexpected("no value for placeholder " + std::string(whole));
        out.append(script.substr(at, open - at));
        out.append(value->text);
        at = end;
    }
}

} // namespace zelvani::bridge
