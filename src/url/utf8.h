#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvani::url {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point starting at `pos` and moves `pos` past it. Malformed
// sequences decode as U+FFFD one byte at a time.
char32_t decode_utf8(std::string_view input, std::size_t& pos);

void append_utf8(std::string& out, char32_t code_point);


}  // namespace zelvani::url
