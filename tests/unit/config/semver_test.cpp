/*
 * Feeds parse_semantic_version texts it must accept, comparing the whole parsed value, and texts
 * it must refuse.
 */
#include "config/semver.h"

#include <gtest/gtest.h>

using zelvani::config::parse_semantic_version;
using zelvani::config::SemanticVersion;

TEST(SemanticVersion, ParsesValidVersions)
{
    struct Case {
        std::string_view text;
        SemanticVersion want;
    };
    // The two lists hold the prerelease and then the build identifiers. A hyphen after the plus
    // belongs to the build: "1.0.0-a+b-c" gives "a" and "b-c".
    const Case cases[] = {
        { "0.1.2", { 0, 1, 2, {}, {} } },
        { "10.20.30", { 10, 20, 30, {}, {} } },
        { "1.0.0-alpha.1", { 1, 0, 0, { "alpha", "1" }, {} } },
        { "1.0.0-0.3.7", { 1, 0, 0, { "0", "3", "7" }, {} } },
        { "1.0.0-x-y-z.--", { 1, 0, 0, { "x-y-z", "--" }, {} } },
        { "1.0.0+001", { 1, 0, 0, {}, { "001" } } }, // build identifiers may have leading zeros
        { "1.0.0-rc.1+build.5", { 1, 0, 0, { "rc", "1" }, { "build", "5" } } },
        { "1.0.0-a+b-c", { 1, 0, 0, { "a" }, { "b-c" } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = parse_semantic_version(c.text);
        // Stops the test on a refused text, since the next line dereferences the result.
        ASSERT_TRUE(parsed.has_value()) << parsed.error();
        EXPECT_EQ(*parsed, c.want);
    }
}

TEST(SemanticVersion, RejectsInvalidVersions)
{
    // The twenty-digit major number exceeds what 64 bits can hold, so it must be refused and not
    // wrapped.
    for (std::string_view text :
         { "", "1", "1.2", "1.2.3.4", "01.2.3", "1.02.3", "1.2.03", "a.b.c", "1.2.3-", "1.2.3+", "1.2.3-01",
           "1.2.3-a..b", "1.2.3-a_b", "-1.2.3", "1.2.-3", "99999999999999999999.0.0", " 1.2.3" }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(parse_semantic_version(text).has_value());
    }
}
