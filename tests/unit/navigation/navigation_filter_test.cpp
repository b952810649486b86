#include "navigation/navigation_filter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>
#include <string>

using namespace zelvani::navigation;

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

namespace {

// What the engine decides for a top-frame document at `url` under `rules`:
// the rules run in order, a matching "block" stops the load and a matching
// "ignore-previous-rules" undoes the blocks before it. ECMAScript regular
// expressions, without case, take every pattern of the engine's URL filter
// syntax and match it the same way.
bool blocked(const nlohmann::json& rules, const std::string& url)
{
    bool stopped = false;
    for (const auto& rule : rules) {
        const std::regex filter(rule["trigger"]["url-filter"].get<std::string>(),
                                std::regex::ECMAScript | std::regex::icase);
        if (!std::regex_search(url, filter))
            continue;
        const std::string action = rule["action"]["type"];
        if (action == "block")
            stopped = true;
        else if (action == "ignore-previous-rules")
            stopped = false;
        else
            ADD_FAILURE() << "unexpected action " << action;
    }
    return stopped;
}

} // namespace

TEST(NavigationFilter, LetsTheAllowedOriginsAndTheLocalHostThroughWithOrWithoutAUser)
{
    const auto rules = nlohmann::json::parse(navigation_filter_rules(
        { "http://127.0.0.1:8080", "https://app.example", "http://[::1]:8080", "https://login.example:8443", "null" }));
    // Every rule is about documents of the top frame alone: frames and
    // subresources load whatever the page asks for.
    for (const auto& rule : rules) {
        EXPECT_EQ(rule["trigger"]["resource-type"], nlohmann::json::array({ "document" }));
        EXPECT_EQ(rule["trigger"]["load-context"], nlohmann::json::array({ "top-frame" }));
    }
    // The first rule blocks; the origins that are not web origins add none.
    EXPECT_EQ(rules[0]["action"]["type"], "block");
    EXPECT_EQ(rules.size(), 6u);

    struct Case {
        const char* url;
        bool blocked;
    };
    const Case cases[] = {
        { "http://127.0.0.1:8080/app/", false },
        { "http://user:secret@127.0.0.1:8080/app/", false },
        { "http://user@127.0.0.1:8080/app/?x=1#top", false },
        { "http://us%40er:p%2Fw@127.0.0.1:8080/app/", false },
        { "http://127.0.0.1:8081/app/", true },
        { "http://127.0.0.1:80801/", true },
        { "https://127.0.0.1:8080/app/", true },
        { "http://127.0.0.1/app/", true },
        { "https://app.example/", false },
        { "HTTPS://APP.EXAMPLE/Path", false },
        { "https://app.example.evil/", true },
        { "https://app.example@evil/", true },
        { "https://app.example:443@evil.example/", true },
        { "https://user:pw@evil.example/app.example/", true },
        { "https://evil.example/?https://app.example/", true },
        { "http://[::1]:8080/app/", false },
        { "http://user:secret@[::1]:8080/app/", false },
        { "http://[::2]:8080/app/", true },
        { "https://login.example:8443/realms/x/auth", false },
        { "https://login.example/realms/x/auth", true },
        { "http://zelvani.localhost/", false },
        { "https://zelvani.localhost:8000/page", false },
        { "http://user:secret@zelvani.localhost/", false },
        { "http://zelvani.localhost.evil/", true },
        { "http://zelvani.localhost:x@evil.example/", true },
        { "http://zelvani.localhost@evil.example/", true },
        // Not web documents: the hook judges those.
        { "zelvani://localhost/", false },
        { "mailto:team@app.example", false },
        { "about:blank", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(blocked(rules, c.url), c.blocked);
    }
}

TEST(NavigationFilter, BlocksEveryWebDocumentBeforeTheFirstConnection)
{
    const auto rules = nlohmann::json::parse(navigation_filter_rules({}));
    EXPECT_TRUE(blocked(rules, "http://127.0.0.1:8080/app/"));
    EXPECT_TRUE(blocked(rules, "https://app.example/"));
    EXPECT_FALSE(blocked(rules, "http://zelvani.localhost/"));
}
