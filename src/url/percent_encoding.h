#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvani::url {

// Each set is a superset of the one before it except special_query, which
// only adds the apostrophe to query.
enum class EncodeSet : std::uint8_t {
    c0_control = 1U << 0U,
    fragment = 1U << 1U,
    query = 1U << 2U,
    special_query = 1U << 3U,
    path = 1U << 4U,
    userinfo = 1U << 5U,
    component = 1U << 6U,
};

bool in_encode_set(unsigned char byte, EncodeSet set);

// Appends one byte, escaped as %XX when the set asks for it. Input is UTF-8,
// so escaping byte by byte is the same as escaping whole code points.
void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set);
void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set);

} // namespace zelvani::url
