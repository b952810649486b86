#include "navigation/navigation_policy.h"

#include "navigation_test_urls.h"

#include <gtest/gtest.h>

using namespace zelvani::navigation;
using zelvani::navigation::testing::connect_with_issuer;
using zelvani::origins::Allowed;
using zelvani::origins::testing::named_origins;
using zelvani::url::Url;

namespace {

NavigationAction decide(std::string_view url, const Allowed& allowed)
{
    auto parsed = Url::parse(url);
    EXPECT_TRUE(parsed) << url;
    return parsed ? decide_navigation(*parsed, allowed) : NavigationAction::Refuse;
}

} // namespace

TEST(NavigationPolicy, BeforeAnyConnection)
{
    const Allowed nothing;
    struct Case {
        std::string_view url;
        NavigationAction want;
    };
    const Case cases[] = {
        { "zelvani://localhost", NavigationAction::Allow },
        { "zelvani://localhost/start.css", NavigationAction::Allow },
        { "about:blank", NavigationAction::Allow },
        { "data:text/html,<p>hi</p>", NavigationAction::Allow },
        { "blob:https://app.example/1b2c", NavigationAction::Allow },
        { "http://zelvani.localhost/", NavigationAction::Allow },
        { "https://zelvani.localhost:8443/x", NavigationAction::Allow },
        { "ftp://zelvani.localhost/", NavigationAction::Allow },
        // Only the exact host is local; a label in front makes it foreign.
        { "https://evil.zelvani.localhost/", NavigationAction::OpenExternally },
        { "https://zelvani.localhost.evil.example/", NavigationAction::OpenExternally },
        // Every web page, the server's own included, leaves the window until connected.
        { "https://app.example/app/", NavigationAction::OpenExternally },
        { "http://example.org/?q=1#top", NavigationAction::OpenExternally },
        { "mailto:team@example.org", NavigationAction::OpenExternally },
        { "tel:+31201234567", NavigationAction::OpenExternally },
        { "file:///etc/passwd", NavigationAction::Refuse },
        { "ftp://files.example/", NavigationAction::Refuse },
        { "javascript:alert(1)", NavigationAction::Refuse },
        { "steam://run/1", NavigationAction::Refuse },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(decide(c.url, nothing), c.want);
    }
}

TEST(NavigationPolicy, AfterConnectingWithAnIssuer)
{
    Allowed allowed;
    allowed.replace(named_origins({ "https://app.example:8443", "https://login.example" }));
    struct Case {
        std::string_view url;
        NavigationAction want;
    };
    const Case cases[] = {
        { "https://app.example:8443/app/", NavigationAction::Allow },
        { "https://app.example:8443/other/path?x#y", NavigationAction::Allow },
        { "https://APP.example:8443/app/", NavigationAction::Allow }, // hosts are lower-cased by parsing
        { "https://user:pw@app.example:8443/", NavigationAction::Allow },
        { "https://login.example/authorize?client=z", NavigationAction::Allow },
        { "https://login.example:443/", NavigationAction::Allow },            // default port is no port
        { "https://app.example/app/", NavigationAction::OpenExternally },     // other port
        { "http://app.example:8443/app/", NavigationAction::OpenExternally }, // other scheme
        { "http://login.example/", NavigationAction::OpenExternally },
        { "https://example.org/", NavigationAction::OpenExternally },
        { "file:///home/", NavigationAction::Refuse },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(decide(c.url, allowed), c.want);
    }
}

TEST(NavigationPolicy, FollowsTheListAsItIsReplaced)
{
    Allowed allowed;
    allowed.replace(named_origins({ "https://app.example", "https://login.example" }));
    EXPECT_EQ(decide("https://login.example/", allowed), NavigationAction::Allow);
    allowed.replace(named_origins({ "https://app.example" }));
    EXPECT_EQ(decide("https://login.example/", allowed), NavigationAction::OpenExternally);
}

TEST(NavigationPolicy, OpaqueOriginsNeverMatchTheList)
{
    // "null" names no origin, so no list can hold it; a full one admits no
    // opaque origin either.
    EXPECT_FALSE(zelvani::origins::Origin::parse("null"));
    Allowed allowed;
    connect_with_issuer(allowed);
    EXPECT_EQ(decide("file:///etc/passwd", allowed), NavigationAction::Refuse);
    EXPECT_EQ(decide("mailto:a@example.org", allowed), NavigationAction::OpenExternally);
}
