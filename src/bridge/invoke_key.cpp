/*
 * Makes the invoke key, compares a received key with it and words the log line for a mismatch.
 * make_invoke_key draws random bytes and passes them through z85_encode, so the key is plain
 * printable text. Errors come back as text.
 */
#include "bridge/invoke_key.h"

#include "support/os_random.h"

#include <array>
#include <cstdint>

namespace zelvani::bridge {

namespace {

constexpr std::string_view z85_alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
static_assert(z85_alphabet.size() == 85);

// Must stay a multiple of four, or z85_encode refuses the bytes; four groups of five characters
// give the 20-character key.
constexpr std::size_t key_bytes = 16;
constexpr std::size_t mismatch_prefix_length = 4;

} // namespace

std::expected<std::string, std::string> z85_encode(std::span<const std::byte> bytes)
{
    if (bytes.size() % 4 != 0)
        return std::unexpected("Z85 input length must be a multiple of 4");
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    for (std::size_t at = 0; at < bytes.size(); at += 4) {
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 4; ++i)
            group = (group << 8) | std::to_integer<std::uint32_t>(bytes[at + i]);
        std::array<char, 5> digits {};
        // Each remainder is the lowest base-85 digit left, so the array fills from its end. Bytes
        // 0, 0, 0, 86 form group 86, which gives 1, then 1, then zeros: "00011". Five digits
        // always suffice, since 85 to the fifth power exceeds 2 to the 32nd.
        for (std::size_t i = digits.size(); i-- > 0;) {
            digits[i] = z85_alphabet[group % 85];
            group /= 85;
        }
        out.append(digits.data(), digits.size());
    }
    return out;
}

std::expected<std::string, std::string> make_invoke_key()
{
    std::array<std::byte, key_bytes> bytes {};
    if (auto filled = support::fill_random(bytes); !filled)
        return std::unexpected(filled.error());
    return z85_encode(bytes);
}

bool keys_equal(std::string_view expected, std::string_view received)
{
    // Only the length of the expected key may show in the timing; it is fixed
    // for every process and no secret.
    unsigned char difference = expected.size() == received.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // A short key is padded with NUL to keep the loop at full length; the length difference
        // has already set a bit that no later OR can clear.
        const char theirs = i < received.size() ? received[i] : '\0';
        difference |= static_cast<unsigned char>(expected[i] ^ theirs);
    }
    return difference == 0;
}

std::string describe_key_mismatch(std::string_view field, std::string_view received)
{
    std::string prefix;
    for (std::size_t i = 0; i < received.size() && i < mismatch_prefix_length; ++i) {
        const char c = received[i];
        // Spaces, control and non-ASCII bytes, quotes and backslashes become "?", so the received
        // text can neither break the line nor end its quoted part early.
        prefix += (c >= 0x21 && c <= 0x7e && c != '"' && c != '\\') ? c : '?';
    }
    const char* more = received.size() > mismatch_prefix_length ? "..." : "";
    return "zelvani: refused a page call whose " + std::string(field) + " did not match (received "
        + std::to_string(received.size()) + " characters beginning \"" + prefix + more + "\")";
}

} // namespace zelvani::bridge
