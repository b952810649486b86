/*
 * Walks the text sequence by sequence until the limit or the end; the result views the caller's
 * own bytes.
 */
#include "notification/truncate.h"

#include "support/text.h"

namespace zelvani::notification {

std::string_view first_scalar_values(std::string_view text, std::size_t limit)
{
    std::size_t pos = 0;
    for (std::size_t count = 0; count < limit && pos < text.size(); ++count)
        pos += support::utf8_sequence_length(text, pos);
    return text.substr(0, pos);
}

} // namespace zelvani::notification
