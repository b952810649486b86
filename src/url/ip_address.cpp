/*
 * Converts IPv4 and IPv6 text to numbers and back. For IPv4, ends_in_a_number decides whether a
 * host must be an address at all, and parse_ipv4 then splits it at the dots; both read a part with
 * parse_ipv4_number, so they agree on what a number is. IPv6 text is read left to right into eight
 * 16-bit pieces, with "::" expanded at the end. The serializers append to the string they are
 * given and do not clear it.
 */
#include "ip_address.h"

#include <optional>

#include "support/ascii.h"

namespace zelvani::url {
namespace {

// nullopt for a malformed number; values past 2^32 saturate, as anything
// that large is rejected by the caller anyway.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input)
{
    if (input.empty()) {
        return std::nullopt;
    }
    unsigned radix = 10;
    // The prefix is removed before any digit is read, so a bare "0x" yields 0, while a lone "0"
    // stays decimal. "010" is octal and yields 8.
    if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
        input.remove_prefix(2);
        radix = 16;
    } else if (input.size() >= 2 && input[0] == '0') {
        input.remove_prefix(1);
        radix = 8;
    }
    std::uint64_t value = 0;
    for (char c : input) {
        const int digit = support::hex_digit_value(c);
        // One digit lookup serves all three radices; this limit is what refuses the 8 in "08" or
        // the 'a' in "1a".
        if (digit < 0 || static_cast<unsigned>(digit) >= radix) {
            return std::nullopt;
        }
        value = value * radix + static_cast<unsigned>(digit);
        // Without the cap a long run of digits could wrap round to a small, valid-looking value.
        // The cap times 16 plus 15 still fits in 64 bits, and the cap itself exceeds every range
        // parse_ipv4 accepts.
        if (value > 0xFFFFFFFFFFULL) {
            value = 0xFFFFFFFFFFULL;
        }
    }
    return value;
}

} // namespace

bool ends_in_a_number(std::string_view input)
{
    // Just one trailing dot is ignored: "1.2.3.4." is numeric, but "1.." still has an empty last
    // label and is not.
    if (!input.empty() && input.back() == '.') {
        input.remove_suffix(1);
        if (input.empty()) {
            return false;
        }
    }
    const std::size_t dot = input.rfind('.');
    const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
    if (last.empty()) {
        return false;
    }
    bool all_digits = true;
    for (char c : last) {
        all_digits = all_digits && support::is_ascii_digit(c);
    }
    // The digit test is needed beside the parse for a label such as "09", which is not valid
    // octal. It returns true here, so parse_ipv4 rejects the host instead of it passing as a
    // domain.
    return all_digits || parse_ipv4_number(last).has_value();
}

std::expected<std::uint32_t, ParseError> parse_ipv4(std::string_view input)
{
    if (!input.empty() && input.back() == '.' && input.size() > 1) {
        input.remove_suffix(1);
    }
    std::array<std::uint64_t, 4> numbers {};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = input.find('.', start);
        const std::string_view part = input.substr(start, dot == std::string_view::npos ? dot : dot - start);
        // Checked before the store, so a fifth part fails without writing past the end of numbers.
        if (count == 4) {
            return std::unexpected(errors::invalid_ipv4);
        }
        const auto number = parse_ipv4_number(part);
        if (!number) {
            return std::unexpected(errors::invalid_ipv4);
        }
        numbers[count++] = *number;
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    for (std::size_t i = 0; i + 1 < count; ++i) {
        if (numbers[i] > 255) {
            return std::unexpected(errors::invalid_ipv4);
        }
    }
    const std::uint64_t last = numbers[count - 1];
    // The last part fills all the bytes the earlier parts leave, so its limit is 2^32 for one part
    // and 2^8 for four. "1.256" has two parts: 256 is below 2^24, and the address is (1 << 24) +
    // 256, which is 1.0.1.0.
    if (last >= (1ULL << (8U * (5U - count)))) {
        return std::unexpected(errors::invalid_ipv4);
    }
    std::uint64_t address = last;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        address += numbers[i] << (8U * (3U - i));
    }
    return static_cast<std::uint32_t>(address);
}

// piece is the index of the next piece to write, and compress, once set, is the index just after
// the "::". Pieces after the "::" are first stored directly behind it and moved to the end when
// the length is known.
std::expected<Ipv6Address, ParseError> parse_ipv6(std::string_view input)
{
    Ipv6Address address {};
    std::size_t piece = 0;
    std::optional<std::size_t> compress;
    std::size_t p = 0;
    // The end reads as -1, which no input byte can equal, so a NUL byte is not taken for the end.
    const auto at = [&](std::size_t i) -> int { return i < input.size() ? static_cast<unsigned char>(input[i]) : -1; };
    const auto fail = std::unexpected(errors::invalid_ipv6);

    if (at(p) == ':') {
        if (at(p + 1) != ':') {
            return fail;
        }
        // The "::" counts as one zero piece here, so in "::1" the 1 is first stored at index 1.
        p += 2;
        ++piece;
        compress = piece;
    }
    while (at(p) != -1) {
        if (piece == 8) {
            return fail;
        }
        if (at(p) == ':') {
            if (compress) {
                return fail;
            }
            ++p;
            ++piece;
            compress = piece;
            continue;
        }
        unsigned value = 0;
        std::size_t length = 0;
        while (length < 4 && support::is_ascii_hex_digit(at(p))) {
            value = value * 16 + static_cast<unsigned>(support::hex_digit_value(at(p)));
            ++p;
            ++length;
        }
        if (at(p) == '.') {
            if (length == 0) {
                return fail;
            }
            p -= length;
            // A dotted address fills two pieces, so index 6 is the last place it can start.
            if (piece > 6) {
                return fail;
            }
            int numbers_seen = 0;
            while (at(p) != -1) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) {
                        ++p;
                    } else {
                        return fail;
                    }
                }
                if (!support::is_ascii_digit(at(p))) {
                    return fail;
                }
                while (support::is_ascii_digit(at(p))) {
                    const int number = at(p) - '0';
                    if (ipv4_piece == -1) {
                        // A number that began with 0 may not go on, so "0" is accepted and "01" is
                        // not.
                        ipv4_piece = number;
                    } else if (ipv4_piece == 0) {
                        return fail;
                    } else {
                        ipv4_piece = ipv4_piece * 10 + number;
                    }
                    if (ipv4_piece > 255) {
                        return fail;
                    }
                    ++p;
                }
                // Two numbers share a piece, the first as the high byte: 192.168 gives 192 * 0x100
                // + 168 = 0xC0A8. The index therefore advances after the second and fourth
                // numbers.
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) {
                    ++piece;
                }
            }
            if (numbers_seen != 4) {
                return fail;
            }
            break;
        }
        if (at(p) == ':') {
            ++p;
            // A single colon at the end fails, as in "1:". In "1::" another colon follows, and the
            // next round handles it.
            if (at(p) == -1) {
                return fail;
            }
        } else if (at(p) != -1) {
            return fail;
        }
        address[piece] = static_cast<std::uint16_t>(value);
        ++piece;
    }
    if (compress) {
        // Moves the pieces after the "::" to the end, last one first, leaving zeros in the gap.
        // For "1::2:3", compress is 2 and piece is 4, so indexes 3 and 2 swap with 7 and 6, giving
        // 1:0:0:0:0:0:2:3.
        std::size_t swaps = piece - *compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[piece], address[*compress + swaps - 1]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return fail;
    }
    return address;
}

void serialize_ipv4(std::string& out, std::uint32_t address)
{
    for (int i = 3; i >= 0; --i) {
        out += std::to_string((address >> (8U * static_cast<unsigned>(i))) & 0xFFU);
        if (i != 0) {
            out += '.';
        }
    }
}

void serialize_ipv6(std::string& out, const Ipv6Address& address)
{
    // The first longest run of two or more zero pieces becomes "::".
    std::size_t best_start = 8;
    // Starting at 1 keeps a single zero piece from being shortened, and the strict comparison
    // below lets the first of two equal runs win. A best_start of 8 means no run was found.
    std::size_t best_length = 1;
    for (std::size_t i = 0; i < 8;) {
        if (address[i] != 0) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < 8 && address[j] == 0) {
            ++j;
        }
        if (j - i > best_length) {
            best_start = i;
            best_length = j - i;
        }
        i = j;
    }
    constexpr std::string_view hex = "0123456789abcdef";
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == best_start) {
            // The piece before the run has already written one colon, so a second completes the
            // "::"; at index 0 both are needed.
            out += i == 0 ? "::" : ":";
            i += best_length - 1;
            continue;
        }
        const std::uint16_t piece = address[i];
        bool started = false;
        for (int shift = 12; shift >= 0; shift -= 4) {
            const unsigned nibble = (static_cast<unsigned>(piece) >> static_cast<unsigned>(shift)) & 0xFU;
            // Leading zeros are dropped, so 0x0db8 prints as "db8", but the last digit is always
            // written so that 0 prints as "0".
            if (nibble != 0 || started || shift == 0) {
                out += hex[nibble];
                started = true;
            }
        }
        if (i != 7) {
            out += ':';
        }
    }
}

} // namespace zelvani::url
