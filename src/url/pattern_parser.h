/*
 * Defines the part list that parse_pattern_string() produces and the generators read, with the
 * options that decide where a segment ends and which character joins the group after it.
 */
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "url_error.h"

namespace zelvani::url {

enum class PartType : std::uint8_t { fixed_text, regexp, segment_wildcard, full_wildcard };
enum class PartModifier : std::uint8_t { none, optional, zero_or_more, one_or_more };

struct Part {
    PartType type = PartType::fixed_text;
    // Holds encoded text for fixed_text and the source for regexp. It is empty for both wildcards,
    // which are rebuilt from type and options.
    std::string value;
    PartModifier modifier = PartModifier::none;
    std::string name;
    std::string prefix;
    std::string suffix;
};

// '\0' stands for "no delimiter" / "no prefix".
struct PatternOptions {
    char delimiter = '\0';
    char prefix = '\0';
    bool ignore_case = false;
};

inline constexpr PatternOptions default_options {};
// The dot ends a segment but is not a prefix, so it stays in the fixed text.
inline constexpr PatternOptions hostname_options { '.', '\0', false };
inline constexpr PatternOptions pathname_options { '/', '/', false };

// Canonicalises the literal text of a pattern for one URL component.
using EncodingCallback = std::expected<std::string, ParseError> (*)(std::string_view);

std::expected<std::vector<Part>, ParseError> parse_pattern_string(std::string_view input, const PatternOptions& options,
                                                                  EncodingCallback encode);

std::string segment_wildcard_regexp(const PatternOptions& options);

} // namespace zelvani::url
