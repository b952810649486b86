/*
 * Table tests for the text helpers: repairing and decoding UTF-8, percent-decoding, checking
 * header values, and classifying and folding ASCII characters. The UTF-8 functions are also
 * checked against each other, since validity, step length and the number of replacements must
 * agree on the same input. Many rows sit on the edges of the accepted ranges, where an off-by-one
 * would show.
 */
#include "support/text.h"

#include "support/ascii.h"

#include <gtest/gtest.h>

using namespace zelvani::support;
using namespace std::string_view_literals;

TEST(Text, Utf8LossyReplacesEachMaximalInvalidSubpart)
{
    struct Case {
        std::string_view in;
        std::string_view want;
    };
    // A literal is split before b because the hex escape would otherwise take it as another digit,
    // and the sv suffix keeps the bytes after an embedded NUL.
    const Case cases[] = {
        { "plain", "plain" },
        { "gr\xc3\xbc\xc3\x9f", "gr\xc3\xbc\xc3\x9f" },
        { "\xff", "\xef\xbf\xbd" },
        { "a\xe2\x82", "a\xef\xbf\xbd" }, // truncated three-byte sequence: one replacement
        { "\xe2\x82"
          "b",
          "\xef\xbf\xbd"
          "b" },
        { "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" }, // surrogate: three replacements
        { "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd" },                 // overlong
        { "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80" },
        { "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" }, // above U+10FFFF
        { "a\0b"sv, "a\0b"sv },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_lossy(c.in), c.want);
        // Valid input is input that comes through unchanged, so one row gives the expected answer
        // for both functions.
        EXPECT_EQ(is_valid_utf8(c.in), c.in == c.want);
    }
}

TEST(Text, DecodeUtf8ReadsCodePointsAndSkipsWhatUtf8LossyReplaces)
{
    struct Case {
        std::string_view in;
        std::vector<char32_t> want;
    };
    // Rows two to four hold the smallest and largest code point for lengths of two, three and four
    // bytes, such as 0x80 and 0x7ff for two.
    const Case cases[] = {
        { "a\x7f", { U'a', 0x7f } },
        { "\xc2\x80\xdf\xbf", { 0x80, 0x7ff } },
        { "\xe0\xa0\x80\xef\xbf\xbf", { 0x800, 0xffff } },
        { "\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", { 0x10000, 0x10ffff } },
        { "\xe2\x82"
          "b",
          { replacement_character, U'b' } },
        { "\xed\xa0\x80", { replacement_character, replacement_character, replacement_character } },
        { "\xc0\xaf", { replacement_character, replacement_character } },
        { "\xf0\x9f\x98", { replacement_character } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.in));
        std::vector<char32_t> got;
        std::size_t lossy_replacements = 0;
        // decode_utf8 moves the position itself, so the loop has no step of its own. For e2 82 b
        // it moves by 2 over the cut-off sequence, then by 1 over the b.
        for (std::size_t at = 0; at < c.in.size();) {
            const std::size_t before = at;
            got.push_back(decode_utf8(c.in, at));
            EXPECT_EQ(at - before, utf8_sequence_length(c.in, before));
            lossy_replacements += got.back() == replacement_character;
        }
        EXPECT_EQ(got, c.want);
        std::size_t replaced = 0;
        const std::string lossy = utf8_lossy(c.in);
        // The replacement character is three bytes long, so cutting up to its start plus 3 drops
        // it, and the count goes up by one each time.
        for (std::string_view rest = lossy; rest.find("\xef\xbf\xbd") != std::string_view::npos; ++replaced)
            rest.remove_prefix(rest.find("\xef\xbf\xbd") + 3);
        EXPECT_EQ(lossy_replacements, replaced);
    }
}

TEST(Text, PercentDecode)
{
    struct Case {
        std::string_view in;
        std::string_view want;
    };
    // In %%41 the first percent sign is followed by %4, not by two hex digits, so it stays and
    // decoding goes on at the next character, giving %A.
    const Case cases[] = {
        { "start%2Ejs", "start.js" },
        { "%2e%2E", ".." }, // either case, and an escape at the very end
        { "100%", "100%" },
        { "%4", "%4" },
        { "%%41", "%A" },
        { "%zz%41", "%zzA" },
        { "%4g%g4", "%4g%g4" }, // both digits must be hex
        { "%00", "\0"sv },
        { "%ff%C3%BC", "\xff\xc3\xbc" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(percent_decode(c.in), c.want) << c.in;
}

TEST(Text, HeaderValuesFollowTheHttpFieldValueRule)
{
    struct Case {
        std::string_view value;
        bool valid;
        bool ascii;
    };
    // Tab and the bytes from 0x80 up are allowed, other control characters and 0x7f are not. The
    // two answers are independent: 0x01 is ASCII but not valid, 0x80 is valid but not ASCII.
    const Case cases[] = {
        { "", true, true },
        { "default-src 'self'; script-src 'sha256-x'", true, true },
        { " \tpadded\t ", true, true },
        { "~!\"#", true, true },
        { "caf\xc3\xa9 \x80\xff", true, false }, // obs-text
        { "\x80", true, false },
        { "a\r\nInjected: 1", false, true },
        { "a\nb", false, true },
        { "a\0b"sv, false, true },
        { "\x01", false, true },
        { "\x1f", false, true },
        { "del\x7f", false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.value));
        EXPECT_EQ(is_valid_header_value(c.value), c.valid);
        EXPECT_EQ(is_ascii(c.value), c.ascii);
    }
}

TEST(Ascii, ClassesAndCaseFolding)
{
    struct Case {
        // An int, so that both -1 and 0xb0 fit beside plain characters. 0xb0 is '0' with the top
        // bit set, so a check that dropped that bit would call it a digit.
        int c;
        bool digit;
        bool alpha;
        int hex;
    };
    // The neighbours of every range, the end of input and a high byte read as a negative char.
    const Case cases[] = {
        { '/', false, false, -1 },  { '0', true, false, 0 },   { '9', true, false, 9 },
        { ':', false, false, -1 },  { '@', false, false, -1 }, { 'A', false, true, 10 },
        { 'F', false, true, 15 },   { 'G', false, true, -1 },  { 'Z', false, true, -1 },
        { '[', false, false, -1 },  { '`', false, false, -1 }, { 'a', false, true, 10 },
        { 'f', false, true, 15 },   { 'g', false, true, -1 },  { 'z', false, true, -1 },
        { '{', false, false, -1 },  { -1, false, false, -1 },  { static_cast<char>(0xb0), false, false, -1 },
        { 0xb0, false, false, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c);
        EXPECT_EQ(is_ascii_digit(c.c), c.digit);
        EXPECT_EQ(is_ascii_alpha(c.c), c.alpha);
        EXPECT_EQ(is_ascii_alphanumeric(c.c), c.digit || c.alpha);
        EXPECT_EQ(hex_digit_value(c.c), c.hex);
        EXPECT_EQ(is_ascii_hex_digit(c.c), c.hex >= 0);
    }
    EXPECT_EQ(ascii_lower('A'), 'a');
    EXPECT_EQ(ascii_lower('Z'), 'z');
    EXPECT_EQ(ascii_lower('@'), '@');
    EXPECT_EQ(ascii_lower('['), '[');
    EXPECT_EQ(ascii_lower(static_cast<char>(0xc9)), static_cast<char>(0xc9)); // no Latin-1 folding
    EXPECT_TRUE(equals_ignoring_ascii_case("Content-TYPE", "content-type"));
    EXPECT_FALSE(equals_ignoring_ascii_case("content-type", "content-typ"));
    // These two also differ by 0x20 only, but they lie outside A to Z and so are not folded.
    EXPECT_FALSE(equals_ignoring_ascii_case("\xc9", "\xe9"));
    EXPECT_FALSE(equals_ignoring_ascii_case("@", "`")); // 0x40 and 0x60 differ by the case bit only
}
