/*
 * Compiles one pattern component and matches input against it. compile parses the text into parts,
 * from which it derives the regular expression, the group names, the normalised pattern string
 * and, where the parts are simple enough, a literal shortcut. match tries the shortcut first and
 * must give the same answer as the regular expression it replaces.
 */
#include "pattern_component.h"

#include "pattern_generate.h"

namespace zelvani::url {

std::expected<PatternComponent, ParseError> PatternComponent::compile(std::string_view input, EncodingCallback encode,
                                                                      const PatternOptions& options)
{
    auto parts = parse_pattern_string(input, options, encode);
    if (!parts) {
        return std::unexpected(parts.error());
    }
    PatternComponent component;
    const std::string regexp = generate_regular_expression(*parts, options, component.m_group_names);
    // Compiled even when a shortcut applies, so that an invalid custom
    // regular expression is reported at creation.
    auto regex = PatternRegex::compile(regexp, options.ignore_case);
    if (!regex) {
        return std::unexpected(regex.error());
    }
    component.m_regex = std::move(*regex);
    component.m_pattern_string = generate_pattern_string(*parts, options);

    for (const Part& part : *parts) {
        component.m_has_regexp_groups = component.m_has_regexp_groups || part.type == PartType::regexp;
    }
    // The shortcuts compare bytes exactly, so a pattern that ignores case keeps Shortcut::none.
    // The regexp group flag is set above this return because it applies here too.
    if (options.ignore_case) {
        return component;
    }
    std::size_t literal_parts = 0;
    for (const Part& part : *parts) {
        // Stops at the first part that is not plain text, so literal_parts is the length of the
        // leading literal run.
        if (part.type != PartType::fixed_text || part.modifier != PartModifier::none) {
            break;
        }
        component.m_literal += part.value;
        ++literal_parts;
    }
    // An empty pattern has no parts, so 0 == 0 makes it exact with an empty literal, matching just
    // empty input.
    if (literal_parts == parts->size()) {
        component.m_shortcut = Shortcut::exact;
    } else if (literal_parts + 1 == parts->size() && parts->back().type == PartType::full_wildcard
               && parts->back().modifier == PartModifier::none && parts->back().suffix.empty()) {
        // The wildcard's prefix must be present but is not captured, so it joins the literal: text
        // "/api" and prefix "/" give "/api/". A lone "*" gives an empty literal.
        component.m_literal += parts->back().prefix;
        component.m_shortcut = Shortcut::literal_then_all;
    } else {
        component.m_literal.clear();
    }
    return component;
}

bool PatternComponent::match(std::string_view input, std::vector<std::optional<std::string>>* groups) const
{
    switch (m_shortcut) {
    case Shortcut::exact:
        if (groups != nullptr) {
            // An exact pattern has no groups, so results from an earlier match are removed.
            groups->clear();
        }
        return input == m_literal;
    case Shortcut::literal_then_all: {
        if (!input.starts_with(m_literal)) {
            return false;
        }
        const std::string_view rest = input.substr(m_literal.size());
        // "." stops at line terminators, which canonical components never
        // hold; leave such input to the regular expression.
        if (rest.find_first_of("\n\r") != std::string_view::npos || rest.find("\xE2\x80\xA8") != std::string_view::npos
            || rest.find("\xE2\x80\xA9") != std::string_view::npos) {
            break;
        }
        if (groups != nullptr) {
            groups->assign(1, std::string(rest));
        }
        return true;
    }
    case Shortcut::none:
        break;
    }
    // m_regex is filled by compile, so the component must have come from there.
    return m_regex->match(input, groups);
}

} // namespace zelvani::url
