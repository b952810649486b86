#include "support/text.h"

#include <gtest/gtest.h>

using namespace zelvani::support;
using namespace std::string_view_literals;

TEST(Text, Utf8LossyReplacesEachMaximalInvalidSubpart)
{
    struct Case {
        std::string_view in;
        std::string_view want;
    };
    const Case cases[] = {
        { "plain", "plain" },
        { "gr\xc3\xbc\xc3\x9f", "gr\xc3\xbc\xc3\x9f" },
        { "\xff", "\xef\xbf\xbd" },
        { "a\xe2\x82", "a\xef\xbf\xbd" },                          // truncated three-byte sequence: one replacement
        { "\xe2\x82" "b", "\xef\xbf\xbd" "b" },
        { "\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" }, // surrogate: three replacements
        { "\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd" },                // overlong
        { "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80" },
        { "\xf4\x90\x80\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" }, // above U+10FFFF
        { "a\0b"sv, "a\0b"sv },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8_lossy(c.in), c.want);
        EXPECT_EQ(is_valid_utf8(c.in), c.in == c.want);
    }
}

TEST(Text, PercentDecode)
{
    EXPECT_EQ(percent_decode("start%2Ejs"), "start.js");
    EXPECT_EQ(percent_decode("%2e%2E"), "..");
    EXPECT_EQ(percent_decode("100%"), "100%");
    EXPECT_EQ(percent_decode("%4"), "%4");
    EXPECT_EQ(percent_decode("%zz%41"), "%zzA");
    EXPECT_EQ(percent_decode("%00"), "\0"sv);
}
