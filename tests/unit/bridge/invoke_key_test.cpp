/*
 * Covers the life of the invoke key: the Z85 encoding that spells it, the random draw, the
 * comparison with a received key and the diagnostic line about a mismatch.
 */
#include "bridge/invoke_key.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <set>

namespace zelvani::bridge {
namespace {

std::vector<std::byte> bytes(std::initializer_list<unsigned> values)
{
    std::vector<std::byte> out;
    for (unsigned v : values)
        out.push_back(static_cast<std::byte>(v));
    return out;
}

TEST(Z85, EncodesTheReferenceVector)
{
    // Each group of four bytes becomes five characters, so eight bytes give ten.
    EXPECT_EQ(z85_encode(bytes({ 0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B })), "HelloWorld");
}

TEST(Z85, Table)
{
    struct Case {
        std::vector<std::byte> input;
        std::string want;
    };
    // Four 0xff bytes make 4294967295, whose base-85 digits are 82, 23, 54, 12 and 0; in the
    // alphabet these are %, n, S, c and 0.
    const Case cases[] = {
        { {}, "" },
        { bytes({ 0, 0, 0, 0 }), "00000" },
        { bytes({ 0xff, 0xff, 0xff, 0xff }), "%nSc0" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(z85_encode(c.input), c.want);
    }
    // A length that is not a multiple of four gives no result instead of being padded.
    EXPECT_FALSE(z85_encode(bytes({ 1, 2, 3 })).has_value());
}

TEST(InvokeKey, IsTwentyZ85CharactersAndFreshEachTime)
{
    constexpr std::string_view alphabet =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
    std::set<std::string> seen;
    for (int i = 0; i < 8; ++i) {
        auto drawn = make_invoke_key();
        ASSERT_TRUE(drawn.has_value()) << drawn.error();
        ASSERT_EQ(drawn->size(), 20u);
        EXPECT_EQ(drawn->find_first_not_of(alphabet), std::string::npos) << *drawn;
        seen.insert(*drawn);
    }
    EXPECT_EQ(seen.size(), 8u);
}

TEST(InvokeKey, EqualityTable)
{
    struct Case {
        std::string_view received;
        bool want;
    };
    // The last row gives its length explicitly, so the view runs on past the NUL and has the
    // expected 20 characters; a comparison that stopped at the NUL would not see them all.
    const Case cases[] = {
        { "abcdefghij0123456789", true },
        { "abcdefghij012345678", false },   // a prefix
        { "abcdefghij01234567890", false }, // longer
        { "abcdefghij012345678X", false },
        { "", false },
        { std::string_view("abcdefghij\0"
                           "123456789",
                           20),
          false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.received);
        EXPECT_EQ(keys_equal("abcdefghij0123456789", c.received), c.want);
    }
}

TEST(InvokeKey, MismatchLineKeepsTheSecretOut)
{
    const std::string expected = "SECRETkey0123456789x";
    struct Case {
        std::string received;
        std::string_view must_contain;
    };
    // At most four received characters are shown, then dots. In the third row those are escape,
    // "[", "2" and "J", with the escape replaced by "?".
    const Case cases[] = {
        { "SECRETkey0123456789y", "\"SECR...\"" }, // nearly right: still only four characters shown
        { "ab", "\"ab\"" },
        { "\x1b[2J\nrm", "\"?[2J...\"" }, // control characters do not reach the terminal
        { "", "\"\"" },
    };
    for (const auto& c : cases) {
        const std::string line = describe_key_mismatch("Zelvani-Invoke-Key", c.received);
        SCOPED_TRACE(line);
        EXPECT_NE(line.find("Zelvani-Invoke-Key"), std::string::npos);
        EXPECT_NE(line.find(c.must_contain), std::string::npos);
        EXPECT_EQ(line.find(expected), std::string::npos);
        EXPECT_EQ(line.find("SECRETk"), std::string::npos);
        // Received text must not be able to split the line in two.
        EXPECT_EQ(line.find('\n'), std::string::npos);
    }
}

} // namespace
} // namespace zelvani::bridge
