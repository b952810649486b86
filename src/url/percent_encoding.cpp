/*
 * Escapes bytes as %XX according to one of seven encode sets. A table built at compile time holds,
 * for each byte value, a mask with one bit per set that contains it, so in_encode_set() is one
 * lookup and an AND, and both append functions rest on it.
 */
#include "percent_encoding.h"

#include <array>
#include <string_view>

namespace zelvani::url {
namespace {

constexpr std::uint8_t bit(EncodeSet set)
{
    return static_cast<std::uint8_t>(set);
}

constexpr void add(std::array<std::uint8_t, 256>& table, std::string_view chars, std::uint8_t bits)
{
    for (char c : chars) {
        table[static_cast<unsigned char>(c)] |= bits;
    }
}

constexpr std::array<std::uint8_t, 256> build_table()
{
    std::array<std::uint8_t, 256> table {};
    // One bit for each of the seven sets: the bytes given this mask are escaped whatever the set.
    constexpr std::uint8_t all = 0x7F;
    for (std::size_t i = 0; i < 0x20; ++i) {
        table[i] = all;
    }
    for (std::size_t i = 0x7F; i < 0x100; ++i) {
        table[i] = all;
    }
    // Each set inherits from the previous one; the bit masks say which sets
    // contain the characters listed.
    const auto from_fragment = static_cast<std::uint8_t>(all & ~bit(EncodeSet::c0_control));
    add(table, " \"<>", from_fragment);
    // Added again with the path group below, so "`" ends up as 0x02 | 0x70 = 0x72; this works
    // because add() ORs its bits in.
    add(table, "`", bit(EncodeSet::fragment));
    const auto from_query = static_cast<std::uint8_t>(from_fragment & ~bit(EncodeSet::fragment));
    add(table, "#", from_query);
    add(table, "'", bit(EncodeSet::special_query));
    const auto from_path = static_cast<std::uint8_t>(bit(EncodeSet::path) | bit(EncodeSet::userinfo)
                                                     | bit(EncodeSet::component));
    add(table, "?^`{}", from_path);
    const auto from_userinfo = static_cast<std::uint8_t>(bit(EncodeSet::userinfo) | bit(EncodeSet::component));
    add(table, "/:;=@[\\]|", from_userinfo);
    // "%" is escaped by the component set alone, so an existing "%20" passes through the other
    // sets unchanged.
    add(table, "$%&+,", bit(EncodeSet::component));
    return table;
}

constexpr std::array<std::uint8_t, 256> encode_table = build_table();
constexpr std::string_view hex_upper = "0123456789ABCDEF";

} // namespace

bool in_encode_set(unsigned char byte, EncodeSet set)
{
    return (encode_table[byte] & bit(set)) != 0;
}

void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set)
{
    if (in_encode_set(byte, set)) {
        out += '%';
        out += hex_upper[byte >> 4U];
        out += hex_upper[byte & 0x0FU];
    } else {
        out += static_cast<char>(byte);
    }
}

// `input` must not view `out`, whose storage may move as it grows.
void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set)
{
    for (char c : input) {
        append_percent_encoded(out, static_cast<unsigned char>(c), set);
    }
}

} // namespace zelvani::url
