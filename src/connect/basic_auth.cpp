/*
 * Builds an HTTP Basic Authorization value by joining user and password with a colon and encoding
 * the bytes as padded Base64.
 */
#include "connect/basic_auth.h"

#include <cstdint>

namespace zelvani::connect {

namespace {

std::string base64(std::string_view bytes)
{
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of three: 4 bytes reserve (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t at = 0;
    for (; at + 3 <= bytes.size(); at += 3) {
        // The uint8_t casts keep bytes from 0x80 up from sign-extending where char is signed.
        const std::uint32_t group = std::uint32_t { static_cast<std::uint8_t>(bytes[at]) } << 16
            | std::uint32_t { static_cast<std::uint8_t>(bytes[at + 1]) } << 8
            | std::uint32_t { static_cast<std::uint8_t>(bytes[at + 2]) };
        out += alphabet[group >> 18 & 0x3f];
        out += alphabet[group >> 12 & 0x3f];
        out += alphabet[group >> 6 & 0x3f];
        out += alphabet[group & 0x3f];
    }
    const std::size_t left = bytes.size() - at;
    // One or two leftover bytes are filled out with zero bits, and "=" completes the four
    // characters: "M" gives "TQ==", "Ma" gives "TWE=".
    if (left > 0) {
        std::uint32_t group = std::uint32_t { static_cast<std::uint8_t>(bytes[at]) } << 16;
        if (left == 2)
            group |= std::uint32_t { static_cast<std::uint8_t>(bytes[at + 1]) } << 8;
        out += alphabet[group >> 18 & 0x3f];
        out += alphabet[group >> 12 & 0x3f];
        out += left == 2 ? alphabet[group >> 6 & 0x3f] : '=';
        out += '=';
    }
    return out;
}

} // namespace

std::string basic_authorization(std::string_view user, std::string_view password)
{
    std::string credentials;
    credentials.reserve(user.size() + 1 + password.size());
    credentials.append(user).append(":").append(password);
    return "Basic " + base64(credentials);
}

} // namespace zelvani::connect
