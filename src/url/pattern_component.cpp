#include "pattern_component.h"

#include "pattern_generate.h"

namespace zelvani::url {

std::expected<PatternComponent, ParseError> PatternComponent::compile(std::string_view input,
                                                                      EncodingCallback encode,
                                                                      const PatternOptions& options) {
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

    bool all_plain_text = !options.ignore_case;
    for (const Part& part : *parts) {
        component.m_has_regexp_groups = component.m_has_regexp_groups || part.type == PartType::regexp;
        if (part.type != PartType::fixed_text || part.modifier != PartModifier::none) {
            all_plain_text = false;
        } else if (all_plain_text) {
            component.m_exact += part.value;
        }
    }
    if (all_plain_text) {
        component.m_shortcut = Shortcut::exact;
    } else if (parts->size() == 1 && (*parts)[0].type == PartType::full_wildcard &&
               (*parts)[0].modifier == PartModifier::none && (*parts)[0].prefix.empty() &&
               (*parts)[0].suffix.empty()) {
        component.m_shortcut = Shortcut::match_all;
    }
    return component;
}

bool PatternComponent::match(std::string_view input, std::vector<std::optional<std::string>>* groups) const {
    switch (m_shortcut) {
    case Shortcut::exact:
        if (groups != nullptr) {
            groups->clear();
        }
        return input == m_exact;
    case Shortcut::match_all:
        // "." stops at line terminators, which canonical components never hold.
        if (input.find_first_of("\n\r") != std::string_view::npos ||
            input.find("\xE2\x80\xA8") != std::string_view::npos ||
            input.find("\xE2\x80\xA9") != std::string_view::npos) {
            break;
        }
        if (groups != nullptr) {
            groups->assign(1, std::string(input));
        }
        return true;
    case Shortcut::none:
        break;
    }
    return m_regex->match(input, groups);
}

}  // namespace zelvani::url
