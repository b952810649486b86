/*
 * Checks, repairs and decodes UTF-8 text, tests bytes for ASCII and header use, and undoes percent
 * escapes. The UTF-8 functions rest on sequence_length, whose sign tells valid from invalid and
 * whose size tells how far to move, so they agree on where a character or a broken run ends. It
 * never returns 0, which is what makes their loops finish.
 */
#include "support/text.h"

#include "support/ascii.h"

#include <cstdint>

namespace zelvani::support {

namespace {

constexpr std::string_view replacement = "\xef\xbf\xbd";

// Length of the valid UTF-8 sequence at `at`, or the length of its maximal
// invalid prefix (at least 1) as a negative number.
long sequence_length(std::string_view bytes, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    // The caller keeps the position below bytes.size(); only the bytes after the lead are checked
    // against the end.
    const std::uint8_t lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t needed = 0;
    // Narrower bounds on the second byte rule out overlong forms (after e0 and f0), surrogates
    // (after ed) and code points above U+10FFFF (after f4). For e0 80 the second byte is below a0,
    // so the result is -1 and the 80 is then judged by itself.
    std::uint8_t lower = 0x80;
    std::uint8_t upper = 0xbf;
    if (lead >= 0xc2 && lead <= 0xdf) {
        needed = 1;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        needed = 2;
        if (lead == 0xe0)
            lower = 0xa0;
        if (lead == 0xed)
            upper = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        needed = 3;
        if (lead == 0xf0)
            lower = 0x90;
        if (lead == 0xf4)
            upper = 0x8f;
    } else {
        // 80 to c1 and f5 to ff cannot begin a sequence.
        return -1;
    }
    for (std::size_t i = 1; i <= needed; ++i) {
        if (at + i >= bytes.size())
            return -static_cast<long>(i);
        const std::uint8_t next = byte(at + i);
        if (next < lower || next > upper)
            return -static_cast<long>(i);
        // The narrowed range holds for the second byte only.
        lower = 0x80;
        upper = 0xbf;
    }
    return static_cast<long>(needed + 1);
}

} // namespace

std::string utf8_lossy(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        const long length = sequence_length(bytes, at);
        if (length > 0) {
            out.append(bytes.substr(at, static_cast<std::size_t>(length)));
            at += static_cast<std::size_t>(length);
        } else {
            out.append(replacement);
            at += static_cast<std::size_t>(-length);
        }
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes)
{
    std::size_t at = 0;
    while (at < bytes.size()) {
        const long length = sequence_length(bytes, at);
        if (length < 0)
            return false;
        at += static_cast<std::size_t>(length);
    }
    return true;
}

bool is_valid_header_value(std::string_view value)
{
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f)
            return false;
    }
    return true;
}

bool is_ascii(std::string_view bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) > 0x7f)
            return false;
    }
    return true;
}

std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at)
{
    const long length = sequence_length(bytes, at);
    return static_cast<std::size_t>(length > 0 ? length : -length);
}

char32_t decode_utf8(std::string_view bytes, std::size_t& at)
{
    const long length = sequence_length(bytes, at);
    if (length < 0) {
        at += static_cast<std::size_t>(-length);
        return replacement_character;
    }
    const auto size = static_cast<std::size_t>(length);
    // The lead byte keeps 7, 5, 4 or 3 bits for sequences of 1 to 4 bytes.
    constexpr std::uint8_t lead_bits[] = { 0x7f, 0x1f, 0x0f, 0x07 };
    // For c3 a9 the lead gives 3 and the next byte 0x29, so the result is 3 * 64 + 0x29 = 0xe9.
    char32_t code_point = static_cast<std::uint8_t>(bytes[at]) & lead_bits[size - 1];
    for (std::size_t i = 1; i < size; ++i)
        code_point = code_point << 6 | (static_cast<std::uint8_t>(bytes[at + i]) & 0x3fU);
    at += size;
    return code_point;
}

std::string percent_decode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text: "%41" has size 3, so i + 2 = 2 passes and gives
        // "A", while "%4" is copied as it is. The decoded bytes need not be valid UTF-8.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_digit_value(text[i + 1]);
            const int low = hex_digit_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace zelvani::support
