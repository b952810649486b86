/*
 * Derives a bus name from a folder path by hashing it, and writes and reads the one-line address
 * record. Formatting checks nothing; parsing cuts the line at its first space and accepts the
 * halves only when both validators pass. No state is shared between calls.
 */
#include "startup/instance_name.h"

#include <cstdint>

namespace zelvani::startup {

namespace {

std::uint64_t fnv1a(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : text) {
        // Without the cast, a byte above 0x7f would sign-extend where char is signed and change
        // the hash's upper bits.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

} // namespace

std::string instance_bus_name(std::string_view application_id, std::string_view canonical_folder)
{
    constexpr char hex[] = "0123456789abcdef";
    // A bus name's element may not start with a digit.
    std::string element = "d";
    const std::uint64_t hash = fnv1a(canonical_folder);
    // Highest four bits first, from shift 60 down to 0, so leading zeros stay and the length is
    // fixed.
    for (int shift = 60; shift >= 0; shift -= 4)
        element += hex[(hash >> shift) & 0xfu];
    return std::string(application_id) + "." + element;
}

namespace {

bool is_hex_digit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_name_character(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
}

} // namespace

bool is_bus_id(std::string_view text)
{
    if (text.size() != 32)
        return false;
    for (const char c : text) {
        if (!is_hex_digit(c))
            return false;
    }
    return true;
}

bool is_unique_bus_name(std::string_view text)
{
    if (text.size() > 255 || !text.starts_with(':'))
        return false;
    std::size_t elements = 0;
    std::size_t element_length = 0;
    for (const char c : text.substr(1)) {
        if (c == '.') {
            if (element_length == 0)
                return false;
            ++elements;
            element_length = 0;
        } else if (is_name_character(c)) {
            ++element_length;
        } else {
            return false;
        }
    }
    // The last element has no dot after it, so it is checked here: ":1.42" ends with one element
    // counted and length 2, while ":1" has none counted and fails.
    return element_length > 0 && elements >= 1;
}

std::string format_instance_address(const InstanceAddress& address)
{
    return address.bus_id + " " + address.unique_name + "\n";
}

std::optional<InstanceAddress> parse_instance_address(std::string_view text)
{
    if (text.size() > instance_address_max_size || !text.ends_with('\n'))
        return std::nullopt;
    text.remove_suffix(1);
    // A second space or newline after this one would fall in the name, whose characters exclude
    // both.
    const auto space = text.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    const std::string_view bus_id = text.substr(0, space);
    const std::string_view unique_name = text.substr(space + 1);
    if (!is_bus_id(bus_id) || !is_unique_bus_name(unique_name))
        return std::nullopt;
    return InstanceAddress { std::string(bus_id), std::string(unique_name) };
}

} // namespace zelvani::startup
