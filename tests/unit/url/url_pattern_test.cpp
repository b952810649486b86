// URL Pattern behaviour the permission table relies on.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "url/url.h"
#include "url/url_pattern.h"

namespace zelvani::url {
namespace {

constexpr const char* origin_pattern = "https://app.example:8443/*";

class OriginWildcard : public ::testing::TestWithParam<std::pair<const char*, bool>> {};

// "ORIGIN/*" must admit every URL of the origin and nothing else.
TEST_P(OriginWildcard, MatchesExactlyThatOrigin)
{
    const auto pattern = UrlPattern::create(origin_pattern);
    ASSERT_TRUE(pattern.has_value()) << pattern.error();
    const auto url = Url::parse(GetParam().first);
    ASSERT_TRUE(url.has_value()) << url.error();
    EXPECT_EQ(pattern->test(*url), GetParam().second) << GetParam().first;
    EXPECT_EQ(pattern->exec(*url).has_value(), GetParam().second);
}

INSTANTIATE_TEST_SUITE_P(
    SameOriginOnly, OriginWildcard,
    ::testing::Values(
        std::pair { "https://app.example:8443/", true }, std::pair { "https://app.example:8443/a/b/c", true },
        std::pair { "https://app.example:8443/a?x=1&y=2", true }, std::pair { "https://app.example:8443/#frag", true },
        std::pair { "https://app.example:8443/a/../b?q#h", true }, std::pair { "https://APP.example:8443/x", true },
        std::pair { "https://user:pw@app.example:8443/x", true }, std::pair { "http://app.example:8443/", false },
        std::pair { "wss://app.example:8443/", false }, std::pair { "https://app.example/", false },
        std::pair { "https://app.example:443/", false }, std::pair { "https://app.example:8444/", false },
        std::pair { "https://evil.example:8443/", false }, std::pair { "https://app.example.evil:8443/", false },
        std::pair { "https://sub.app.example:8443/", false }));

TEST(UrlPattern, OriginWithDefaultPortMatchesOnlyTheDefaultPort)
{
    const auto pattern = UrlPattern::create("https://app.example/*");
    ASSERT_TRUE(pattern.has_value());
    EXPECT_EQ(pattern->port(), "");
    EXPECT_TRUE(pattern->test("https://app.example:443/x"));
    EXPECT_FALSE(pattern->test("https://app.example:8443/x"));
}

TEST(UrlPattern, ExecReportsNamedGroups)
{
    const auto pattern = UrlPattern::create("https://app.example/api/:command/*");
    ASSERT_TRUE(pattern.has_value());
    const auto result = pattern->exec("https://app.example/api/open/a/b?x");
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result->pathname.groups.size(), 2U);
    EXPECT_EQ(result->pathname.groups[0].first, "command");
    EXPECT_EQ(result->pathname.groups[0].second, "open");
    EXPECT_EQ(result->pathname.groups[1].second, "a/b");
    EXPECT_EQ(result->search.input, "x");
}

TEST(UrlPattern, RejectsInvalidPatternsWithAMessage)
{
    for (const char* bad :
         { "https://app.example/:id(\\m)", "https://app.example/:a/:a", "relative/*", "https://exa mple/*" }) {
        const auto pattern = UrlPattern::create(bad);
        ASSERT_FALSE(pattern.has_value()) << bad;
        EXPECT_FALSE(pattern.error().empty());
    }
}

TEST(UrlPattern, CopiesShareBehaviour)
{
    auto original = UrlPattern::create("https://app.example/*");
    const UrlPattern copy = *original;
    original = UrlPattern::create("https://other.example/*");
    EXPECT_TRUE(copy.test("https://app.example/x"));
    EXPECT_FALSE(copy.test("https://other.example/x"));
}

TEST(UrlPattern, CanBeUsedFromSeveralThreadsAtOnce)
{
    const auto pattern = UrlPattern::create("https://app.example/:section(\\d+)/*");
    ASSERT_TRUE(pattern.has_value());
    const auto matching = Url::parse("https://app.example/42/x");
    const auto other = Url::parse("https://app.example/abc/x");
    std::atomic<int> wrong { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                const auto result = pattern->exec(*matching);
                if (!result || result->pathname.groups[0].second != "42" || pattern->test(*other)) {
                    ++wrong;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

// A pattern whose expression backtracks exponentially: without a budget,
// matching "x:" plus 28 "b" took seconds and every further "b" doubled it.
// Out of budget, the match fails, whatever the input's length.
TEST(UrlPattern, ExponentialBacktrackingEndsAsNoMatch)
{
    UrlPatternInit init;
    init.pathname = ":a*'*";
    const auto pattern = UrlPattern::create(init);
    ASSERT_TRUE(pattern.has_value()) << pattern.error();
    for (const std::size_t length : { 40U, 200U }) {
        UrlPatternInit input;
        input.pathname = "x:" + std::string(length, 'b');
        EXPECT_FALSE(pattern->test(input)) << length;
        EXPECT_FALSE(pattern->exec(input).has_value()) << length;
    }
}

// Creating a pattern matches its protocol against the special schemes; a
// protocol of many wildcards made that take seconds (found by fuzzing). Only
// finishing matters here, so the outcome is not checked.
TEST(UrlPattern, CreationWithManyWildcardsEnds)
{
    const auto pattern = UrlPattern::create("http*********+***********************htt**tsh://;):/@/[/");
    if (pattern) {
        (void)pattern->test("https://app.example/");
    }
}

// The budget leaves room for long URLs against ordinary patterns.
TEST(UrlPattern, LongUrlsStillMatchOrdinaryPatterns)
{
    const auto pattern = UrlPattern::create("https://app.example/:section/*");
    ASSERT_TRUE(pattern.has_value());
    const std::string url = "https://app.example/s/" + std::string(200'000, 'p') + "?" + std::string(50'000, 'q');
    EXPECT_TRUE(pattern->test(url));
}

} // namespace
} // namespace zelvani::url
