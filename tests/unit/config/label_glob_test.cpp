/*
 * Runs label_matches(pattern, label) over a table of glob patterns and labels, then over strings
 * that hold a NUL byte. The table pins that a pattern must account for the whole label, so "ma*"
 * accepts "ma" but refuses "xmain".
 */
#include "config/label_glob.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvani::config {
namespace {

TEST(LabelGlob, MatchesWholeLabelCaseSensitively)
{
    struct Case {
        std::string_view pattern;
        std::string_view label;
        bool want;
    };
    // A class takes exactly one character: in "win-10" the class of "win-[0-9]" uses up the "1",
    // and the leftover "0" makes the match fail.
    const Case cases[] = {
        { "main", "main", true },
        { "main", "Main", false },
        { "main", "main2", false },
        { "main", "mai", false },
        { "main", " main", false },
        { "main", "", false },
        { "", "", true },
        { "", "main", false },
        { "*", "main", true },
        { "*", "", true },
        { "*", "a/b", true },     // "/" is an ordinary character in a label
        { "*", ".hidden", true }, // and so is a leading "."
        { "ma*", "main", true },
        { "ma*", "ma", true },
        { "ma*", "xmain", false },
        { "*in", "main", true },
        { "m?in", "main", true },
        { "m?in", "mn", false },
        { "m?in", "maain", false },
        { "?", "", false },
        { "[mn]ain", "main", true },
        { "[mn]ain", "nain", true },
        { "[mn]ain", "Main", false },
        { "[!m]ain", "main", false },
        { "[!m]ain", "rain", true },
        { "win-[0-9]", "win-7", true },
        { "win-[0-9]", "win-x", false },
        { "win-[0-9]", "win-10", false },
        { "\\*", "*", true },
        { "\\*", "main", false },
        { "[", "main", false }, // an unclosed class is no wildcard
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pattern \"" << c.pattern << "\" label \"" << c.label << "\"");
        EXPECT_EQ(label_matches(c.pattern, c.label), c.want);
    }
}

TEST(LabelGlob, EmbeddedNulMatchesNothing)
{
    using namespace std::string_literals;
    // The s suffix keeps the bytes after the NUL. As a plain literal the label would end at the
    // NUL, read as "main" and match.
    EXPECT_FALSE(label_matches("main", "main\0other"s));
    EXPECT_FALSE(label_matches("*", "main\0"s));
    EXPECT_FALSE(label_matches("main\0*"s, "main"));
}

} // namespace
} // namespace zelvani::config
