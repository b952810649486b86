#include "origins/allowed.h"

#include "named_origins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zelvani::origins;
using zelvani::origins::testing::named_origin;
using zelvani::origins::testing::named_origins;
using zelvani::url::Url;

// The application registers a default-built list, so a fresh one must allow
// nothing until the server connection fills it; a new list replaces the old
// one whole.
TEST(Allowed, StartsEmptyAndIsReplacedWhole)
{
    Allowed allowed;
    EXPECT_TRUE(allowed.empty());
    EXPECT_FALSE(allowed.contains(named_origin("https://a.example")));
    EXPECT_EQ(allowed.web_app(), std::nullopt);

    allowed.replace(named_origins({ "https://a.example", "https://b.example" }));
    EXPECT_FALSE(allowed.empty());
    EXPECT_TRUE(allowed.contains(named_origin("https://b.example")));
    EXPECT_FALSE(allowed.contains(named_origin("https://b.example:444")));
    EXPECT_EQ(allowed.web_app(), named_origin("https://a.example"));

    allowed.replace(named_origins({ "https://c.example" }));
    EXPECT_FALSE(allowed.contains(named_origin("https://a.example")));
    EXPECT_EQ(allowed.snapshot(), std::vector<std::string> { "https://c.example" });
    EXPECT_EQ(allowed.web_app(), named_origin("https://c.example"));
}

// Judged by the origin an address gives, never by the address's text.
TEST(Allowed, HoldsTheOriginOfAnAddressNotItsText)
{
    Allowed allowed;
    allowed.replace(named_origins({ "https://a.example" }));
    EXPECT_TRUE(allowed.contains_origin_of(*Url::parse("https://user@A.example:443/app/")));
    EXPECT_TRUE(allowed.contains_origin_of(*Url::parse("blob:https://a.example/1234")));
    EXPECT_FALSE(allowed.contains_origin_of(*Url::parse("blob:null/1234")));
    EXPECT_FALSE(allowed.contains_origin_of(*Url::parse("data:text/html,https://a.example")));
    EXPECT_FALSE(allowed.contains_origin_of(*Url::parse("https://a.example.evil/")));
}
