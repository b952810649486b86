#include "notification/truncate.h"

namespace zelvani::notification {

namespace {

unsigned char byte_at(std::string_view text, std::size_t pos)
{
    return static_cast<unsigned char>(text[pos]);
}

bool is_continuation(std::string_view text, std::size_t pos)
{
    return pos < text.size() && (byte_at(text, pos) & 0xC0U) == 0x80U;
}

// Length of the well-formed sequence at `pos` (Unicode's table of
// well-formed byte sequences: no overlong forms, no surrogates, nothing past
// U+10FFFF), or 1 when the bytes there are malformed.
std::size_t sequence_length(std::string_view text, std::size_t pos)
{
    const unsigned char lead = byte_at(text, pos);
    if (lead < 0x80U)
        return 1;

    std::size_t length = 0;
    unsigned char second_low = 0x80U;
    unsigned char second_high = 0xBFU;
    if (lead >= 0xC2U && lead <= 0xDFU) {
        length = 2;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
        length = 3;
        if (lead == 0xE0U)
            second_low = 0xA0U;
        else if (lead == 0xEDU)
            second_high = 0x9FU;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
        length = 4;
        if (lead == 0xF0U)
            second_low = 0x90U;
        else if (lead == 0xF4U)
            second_high = 0x8FU;
    } else {
        return 1;
    }

    if (pos + 1 >= text.size())
        return 1;
    const unsigned char second = byte_at(text, pos + 1);
    if (second < second_low || second > second_high)
        return 1;
    for (std::size_t i = 2; i < length; ++i) {
        if (!is_continuation(text, pos + i))
            return 1;
    }
    return length;
}

} // namespace

std::string_view first_scalar_values(std::string_view text, std::size_t limit)
{
    std::size_t pos = 0;
    for (std::size_t count = 0; count < limit && pos < text.size(); ++count)
        pos += sequence_length(text, pos);
    return text.substr(0, pos);
}

} // namespace zelvani::notification
