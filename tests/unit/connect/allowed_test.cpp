#include "connect/allowed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zelvani::connect;

// The application registers a default-built list, so a fresh one must allow
// nothing until the server connection fills it; a new list replaces the old
// one whole.
TEST(Allowed, StartsEmptyAndIsReplacedWhole)
{
    Allowed allowed;
    EXPECT_TRUE(allowed.empty());
    EXPECT_FALSE(allowed.contains("https://a.example"));

    allowed.replace({ "https://a.example", "https://b.example" });
    EXPECT_FALSE(allowed.empty());
    EXPECT_TRUE(allowed.contains("https://b.example"));
    EXPECT_FALSE(allowed.contains("https://b.example:444"));

    allowed.replace({ "https://c.example" });
    EXPECT_FALSE(allowed.contains("https://a.example"));
    EXPECT_EQ(allowed.snapshot(), std::vector<std::string> { "https://c.example" });
}
