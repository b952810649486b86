#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pattern_parser.h"

namespace zelvani::url {

// The ECMAScript regular expression for a part list; group names go to
// `names` in capture order.
std::string generate_regular_expression(const std::vector<Part>& parts, const PatternOptions& options,
                                        std::vector<std::string>& names);

// The normalised pattern string the getters return.
std::string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options);

void append_escaped_regexp(std::string& out, std::string_view input);
std::string escape_pattern_string(std::string_view input);

} // namespace zelvani::url
