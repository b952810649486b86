#pragma once

#include <string>
#include <string_view>

namespace zelvani::support {

// Reads bytes as UTF-8, putting U+FFFD in place of every invalid sequence
// (maximal subparts, as the Encoding standard's decoder does).
std::string utf8_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

// A value an HTTP header may carry: no line breaks or other control
// characters (tab aside), so it can never split into a second header.
bool is_valid_header_value(std::string_view value);

// Decodes "%XX" escapes into bytes; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

} // namespace zelvani::support
