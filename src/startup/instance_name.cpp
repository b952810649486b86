/*
 * Builds a bus name by hashing the folder's path and writing the hash in hex after the application
 * id.
 */
#include "startup/instance_name.h"

#include <cstdint>

namespace zelvani::startup {

namespace {

std::uint64_t fnv1a(std::string_view text)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : text) {
        // Without the cast, a signed char above 0x7f would sign-extend and alter the upper bits
        // too.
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
    // Highest four bits first, keeping leading zeros.
    for (int shift = 60; shift >= 0; shift -= 4)
        element += hex[(hash >> shift) & 0xfu];
    return std::string(application_id) + "." + element;
}

} // namespace zelvani::startup
