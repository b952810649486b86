#pragma once

#include "support/ascii.h"

#include <nlohmann/json.hpp>

#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace zelvani::bridge {

// A value filled into a page script. A JSON value goes in as
// "JSON.parse('…')", escaped, so no value can end its literal and become
// script; a raw value is another script text (or a fixed identifier) and goes
// in unchanged.
struct TemplateValue {
    enum class Kind { Json, Raw };

    static TemplateValue json(std::string_view token, const nlohmann::json& value);
    static TemplateValue raw(std::string_view token, std::string text);

    std::string_view token; // "INVOKE_KEY" for the placeholder __ZELVANI_TEMPLATE_INVOKE_KEY__
    Kind kind = Kind::Json;
    std::string text; // already in its final form
};

// Replaces every placeholder of `script` in one pass, so nothing a value
// brings in is itself read as a placeholder. Fails on a placeholder that has
// no value, which would otherwise reach the page as a reference error.
std::expected<std::string, std::string> render_script(std::string_view script, std::span<const TemplateValue> values);

// Whether `name` is a plain identifier, as a name pasted raw into a script
// must be.
constexpr bool is_script_identifier(std::string_view name)
{
    if (name.empty() || support::is_ascii_digit(name[0]))
        return false;
    for (char c : name) {
        if (!(support::is_ascii_alphanumeric(c) || c == '_' || c == '$'))
            return false;
    }
    return true;
}

} // namespace zelvani::bridge
