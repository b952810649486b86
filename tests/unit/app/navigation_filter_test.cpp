/*
 * Pins the JSON content-blocking rules built from a list of allowed origins: one rule blocks web
 * documents in the top frame, and later rules lift the block for allowed addresses. Origins are
 * escaped first, since each filter is a regular expression.
 */
#include "app/navigation_filter.h"

#include <gtest/gtest.h>

using namespace zelvani::app;

TEST(NavigationFilter, OriginsMatchLiterally)
{
    struct Case {
        std::string_view text;
        std::string_view want;
    };
    const Case cases[] = {
        { "https://app.example", "https://app\\.example" },
        { "http://127.0.0.1:8080", "http://127\\.0\\.0\\.1:8080" },
        { "http://[::1]:8080", "http://\\[::1\\]:8080" },
        { "a*b+c?d(e)f{g}h|i^j$k\\l", "a\\*b\\+c\\?d\\(e\\)f\\{g\\}h\\|i\\^j\\$k\\\\l" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(literal_url_filter(c.text), c.want);
    }
}

TEST(NavigationFilter, BlocksTopFrameWebDocumentsButTheAllowedOnes)
{
    // Order matters: ignore-previous-rules cancels only what stands before it, so the block comes
    // first. The closing [:/] keeps a longer host name that merely begins with zelvani.localhost
    // blocked.
    EXPECT_EQ(navigation_filter_rules({}),
              R"([{"trigger":{"url-filter":"^https?:","resource-type":["document"],"load-context":["top-frame"]},)"
              R"("action":{"type":"block"}},)"
              R"({"trigger":{"url-filter":"^https?://zelvani\\.localhost[:/]","resource-type":["document"],)"
              R"("load-context":["top-frame"]},"action":{"type":"ignore-previous-rules"}}])");

    const std::string rules = navigation_filter_rules({ "https://app.example", "https://login.example:8443", "null" });
    // JSON doubles the backslash that escapes the dot.
    EXPECT_NE(rules.find(R"("url-filter":"^https://app\\.example/")"), std::string::npos);
    EXPECT_NE(rules.find(R"("url-filter":"^https://login\\.example:8443/")"), std::string::npos);
    // Not a web origin: nothing to let through.
    EXPECT_EQ(rules.find("null"), std::string::npos);
}
