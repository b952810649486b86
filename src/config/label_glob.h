#pragma once

#include <string_view>

namespace zelvani::config {

// Shell-style glob over a whole window or web view label, case-sensitive:
// "*" any run, "?" one character, "[...]" a class, "\" escapes. A pattern
// without these matches only the identical label.
bool label_matches(std::string_view pattern, std::string_view label);

} // namespace zelvani::config
