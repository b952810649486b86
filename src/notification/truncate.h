#pragma once

#include <cstddef>
#include <string_view>

namespace zelvani::notification {

// The first `limit` Unicode scalar values of `text` (all of it when shorter),
// cut on a character boundary, with no mark added.
//
// Texts reach us from the page's JSON, whose reader only yields valid UTF-8,
// so malformed input is not expected. Should it come anyway, every byte that
// does not start a well-formed sequence counts as one character of its own
// and is kept as it is: the result is always a prefix of `text`, never reads
// past its end, and never splits a well-formed character.
std::string_view first_scalar_values(std::string_view text, std::size_t limit);

} // namespace zelvani::notification
