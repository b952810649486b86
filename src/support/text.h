#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvani::support {

// Reads bytes as UTF-8, putting U+FFFD in place of every invalid sequence
// (maximal subparts, as the Encoding standard's decoder does).
std::string utf8_lossy(std::string_view bytes);

bool is_valid_utf8(std::string_view bytes);

inline constexpr char32_t replacement_character = 0xfffd;

// The character at `at`, moving `at` past it. An invalid sequence reads as
// U+FFFD and is passed over as a whole, as utf8_lossy replaces it.
char32_t decode_utf8(std::string_view bytes, std::size_t& at);

// Bytes taken by the character at `at`: a well-formed sequence, or else the
// maximal malformed run that a decoder replaces by one U+FFFD. Always at
// least 1, so a loop over it always moves on.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at);

// A header field value as HTTP (RFC 9110) defines it: visible ASCII, space,
// tab and obs-text (bytes 0x80 to 0xff), and no other control character, so
// it can never split into a second header or be cut short at a NUL. Every
// header value the shell passes on is held to this one rule: any HTTP peer
// must take such a value, and the web engine refuses only a subset of the
// rest (line breaks). A value read as text must also be ASCII (is_ascii).
bool is_valid_header_value(std::string_view value);

bool is_ascii(std::string_view bytes);

// Decodes "%XX" escapes into bytes; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view text);

} // namespace zelvani::support
