// Cases the shell depends on beyond the conformance tables.
#include <gtest/gtest.h>

#include <string>

#include "url/url.h"

namespace zelvani::url {
namespace {

struct OriginCase {
    const char* input;
    const char* origin;
};

class UrlOrigin : public ::testing::TestWithParam<OriginCase> {};

TEST_P(UrlOrigin, SerialisesAsAscii)
{
    const auto url = Url::parse(GetParam().input);
    ASSERT_TRUE(url.has_value()) << url.error();
    EXPECT_EQ(url->origin(), GetParam().origin);
}

INSTANTIATE_TEST_SUITE_P(Origins, UrlOrigin,
                         ::testing::Values(
                             // The default port is dropped, so these are one origin.
                             OriginCase { "https://app.example:443/path?q#f", "https://app.example" },
                             OriginCase { "https://APP.Example/", "https://app.example" },
                             OriginCase { "https://app.example:8443/", "https://app.example:8443" },
                             OriginCase { "http://[::1]:8080/", "http://[::1]:8080" },
                             OriginCase { "http://[0:0:0:0:0:0:0:1]:80/", "http://[::1]" },
                             // Credentials are never part of an origin.
                             OriginCase { "https://user:secret@app.example/", "https://app.example" },
                             OriginCase { "https://b\xC3\xBC\x63her.example/", "https://xn--bcher-kva.example" },
                             OriginCase { "file:///etc/passwd", "null" }, OriginCase { "about:blank", "null" },
                             OriginCase { "data:text/html,hi", "null" },
                             OriginCase { "blob:https://app.example/uuid", "https://app.example" }));

TEST(Url, KeepsUserInformationOutOfHostAndOrigin)
{
    const auto url = Url::parse("https://user:pa%20ss@app.example:8443/a");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->username(), "user");
    EXPECT_EQ(url->password(), "pa%20ss");
    EXPECT_EQ(url->host(), "app.example:8443");
    EXPECT_EQ(url->origin(), "https://app.example:8443");
}

TEST(Url, ExposesPortNumberOnlyWhenNotDefault)
{
    EXPECT_EQ(Url::parse("https://h:443/")->port_number(), std::nullopt);
    EXPECT_EQ(Url::parse("https://h:8443/")->port_number(), 8443);
    EXPECT_EQ(Url::parse("https://h:8443/")->port(), "8443");
}

TEST(Url, DistinguishesEmptyFromAbsentQueryAndFragment)
{
    const auto empty = Url::parse("https://h/p?#");
    const auto absent = Url::parse("https://h/p");
    EXPECT_EQ(empty->search(), "");
    EXPECT_EQ(empty->query(), std::optional<std::string_view>(""));
    EXPECT_EQ(empty->fragment(), std::optional<std::string_view>(""));
    EXPECT_EQ(absent->query(), std::nullopt);
    EXPECT_EQ(absent->fragment(), std::nullopt);
}

TEST(Url, ResolvesAgainstABase)
{
    const auto base = Url::parse("https://app.example/a/b?q");
    ASSERT_TRUE(base.has_value());
    EXPECT_EQ(Url::parse("../c", &*base)->href(), "https://app.example/c");
    EXPECT_EQ(Url::parse("?x", &*base)->href(), "https://app.example/a/b?x");
    EXPECT_EQ(Url::parse("//other.example", &*base)->href(), "https://other.example/");
}

TEST(Url, CopiesAreIndependent)
{
    auto original = Url::parse("https://app.example/x");
    const Url copy = *original;
    original = Url::parse("http://other.example/y");
    EXPECT_EQ(copy.href(), "https://app.example/x");
    EXPECT_EQ(copy.hostname(), "app.example");
    EXPECT_EQ(copy.pathname(), "/x");
}

struct ErrorCase {
    const char* input;
    const char* message;
};

class UrlError : public ::testing::TestWithParam<ErrorCase> {};

// These messages reach pages verbatim, so they are part of the interface.
TEST_P(UrlError, SaysWhy)
{
    const auto url = Url::parse(GetParam().input);
    ASSERT_FALSE(url.has_value());
    EXPECT_EQ(url.error(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Messages, UrlError,
                         ::testing::Values(ErrorCase { "https://exa mple.com/", "invalid host" },
                                           ErrorCase { "https://example.com:80a/", "invalid port" },
                                           ErrorCase { "https://example.com:65536/", "port out of range" },
                                           ErrorCase { "https://", "missing host" },
                                           ErrorCase { "https://[::1/", "invalid IPv6 address" },
                                           ErrorCase { "https://1.2.3.256/", "invalid IPv4 address" },
                                           ErrorCase { "/relative", "relative URL without a base" },
                                           ErrorCase { "https://xn--a.example/", "invalid domain name" }));

TEST(Url, TreatsMalformedUtf8AsReplacementCharacters)
{
    const auto url = Url::parse("https://h/\xFF");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->pathname(), "/%EF%BF%BD");
}

} // namespace
} // namespace zelvani::url
