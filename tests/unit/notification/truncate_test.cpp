/*
 * Checks that first_scalar_values returns the longest prefix of a UTF-8 text that holds at most
 * the given number of characters. A character here is one Unicode scalar value, whatever its width
 * in bytes and however it looks on screen. One table covers well-formed text and the other covers
 * broken sequences, where the rule for what counts as one character decides the place of the cut.
 */
#include "notification/truncate.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvani::notification {
namespace {

std::string repeat(std::string_view unit, std::size_t times)
{
    std::string out;
    for (std::size_t i = 0; i < times; ++i)
        out += unit;
    return out;
}

TEST(FirstScalarValues, CutsWholeCharacters)
{
    struct Case {
        std::string name;
        std::string text;
        std::size_t limit;
        std::string want;
    };
    // Escapes fix the exact bytes, whatever encoding the source file is read in.
    const std::string e_acute = "\xC3\xA9";         // U+00E9, two bytes
    const std::string euro = "\xE2\x82\xAC";        // U+20AC, three bytes
    const std::string ball = "\xE2\x9A\xBD";        // U+26BD
    const std::string face = "\xF0\x9F\x98\x80";    // U+1F600, four bytes
    const std::string combining_acute = "\xCC\x81"; // U+0301
    // The limit counts neither bytes nor visible letters. In "mixed widths" the first four
    // characters take 1 + 2 + 3 + 4 = 10 bytes and only "z" goes. An "e" with a combining acute
    // looks like one letter but counts as two, so limit 1 separates them. The NUL row gives its
    // lengths explicitly, because a string built from the bare literal would end at the NUL.
    const Case cases[] = {
        { "empty", "", 80, "" },
        { "limit zero", "abc", 0, "" },
        { "shorter than the limit", "Goal!", 80, "Goal!" },
        { "title of 81 keeps 80", repeat("t", 81), 80, repeat("t", 80) },
        { "body of 160 kept whole", repeat("b", 160), 160, repeat("b", 160) },
        { "body of 161 loses the last", repeat("b", 159) + "yz", 160, repeat("b", 159) + "y" },
        { "80 two-byte characters kept whole", repeat(e_acute, 80), 80, repeat(e_acute, 80) },
        { "81 two-byte characters keep 80", repeat(e_acute, 81), 80, repeat(e_acute, 80) },
        { "three-byte characters", repeat(euro, 3) + ball, 3, repeat(euro, 3) },
        { "outside the BMP counts once", repeat(face, 81), 80, repeat(face, 80) },
        { "mixed widths", "a" + e_acute + euro + face + "z", 4, "a" + e_acute + euro + face },
        { "combining mark counts on its own", "e" + combining_acute + "x", 1, "e" },
        { "combining mark kept when it fits", "e" + combining_acute + "x", 2, "e" + combining_acute },
        { "NUL is one character", std::string("a\0b", 3), 2, std::string("a\0", 2) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(first_scalar_values(c.text, c.limit), c.want);
    }
}

// Page texts are valid UTF-8, so this only has to stay in bounds and keep a
// prefix; each malformed run counts as one character, as a decoder would
// replace it by one U+FFFD.
TEST(FirstScalarValues, MalformedInputStaysInBounds)
{
    struct Case {
        std::string name;
        std::string text;
        std::size_t limit;
        std::string want;
    };
    // A run is the longest start of a valid sequence. E2 82 could still become a character, so it
    // counts once: "a", "b" and the run fill limit 3, and "z" is cut. A0 can't follow ED, nor 90
    // follow F4, so there the lead byte counts alone and limit 1 keeps one byte. C0 and AF count
    // separately and use up limit 2. With a limit beyond the end, the whole text comes back.
    const Case cases[] = {
        { "lone continuation bytes", "\x80\x80x", 2, "\x80\x80" },
        { "lead byte cut off at the end", "ab\xE2\x82", 3, "ab\xE2\x82" },
        { "lead byte cut off, then more", "ab\xE2\x82z", 3, "ab\xE2\x82" },
        { "lead byte cut off, generous limit", "ab\xE2\x82", 80, "ab\xE2\x82" },
        { "four-byte lead with no tail", "\xF0", 5, "\xF0" },
        { "overlong two-byte form", "\xC0\xAFz", 2, "\xC0\xAF" },
        { "encoded surrogate", "\xED\xA0\x80z", 1, "\xED" },
        { "above U+10FFFF", "\xF4\x90\x80\x80", 1, "\xF4" },
        { "invalid byte FF", "\xFF\xFE", 1, "\xFF" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(first_scalar_values(c.text, c.limit), c.want);
    }
}

} // namespace
} // namespace zelvani::notification
