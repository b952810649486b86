#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pattern_parser.h"
#include "pattern_regex.h"
#include "url_error.h"

namespace zelvani::url {

// One compiled component of a URL pattern.
class PatternComponent {
public:
    static std::expected<PatternComponent, ParseError> compile(std::string_view input, EncodingCallback encode,
                                                               const PatternOptions& options);

    const std::string& pattern_string() const { return m_pattern_string; }
    const std::vector<std::string>& group_names() const { return m_group_names; }
    bool has_regexp_groups() const { return m_has_regexp_groups; }

    // Whole-input match; fills `groups` (when given) in the order of group_names().
    bool match(std::string_view input, std::vector<std::optional<std::string>>* groups) const;

private:
    // Most components are "*", plain text, or plain text then "*" (as in
    // "/api/*"); those are matched without running the regular expression.
    enum class Shortcut : unsigned char { none, exact, literal_then_all };

    std::string m_pattern_string;
    std::vector<std::string> m_group_names;
    std::optional<PatternRegex> m_regex;
    std::string m_literal;
    Shortcut m_shortcut = Shortcut::none;
    bool m_has_regexp_groups = false;
};

} // namespace zelvani::url
