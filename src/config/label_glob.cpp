#include "config/label_glob.h"

#include <fnmatch.h>

#include <string>

namespace zelvani::config {

bool label_matches(std::string_view pattern, std::string_view label)
{
    // fnmatch reads C strings, so a label with an embedded NUL would be cut
    // short and could match a pattern meant for its prefix; such a label is
    // never one we gave a window, so it matches nothing.
    if (pattern.find('\0') != std::string_view::npos || label.find('\0') != std::string_view::npos)
        return false;
    // No flags: "/" and a leading "." are ordinary characters in a label.
    return fnmatch(std::string(pattern).c_str(), std::string(label).c_str(), 0) == 0;
}

} // namespace zelvani::config
