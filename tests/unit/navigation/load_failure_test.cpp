#include "navigation/load_failure.h"

#include "navigation_test_urls.h"

#include <gtest/gtest.h>

using namespace zelvani::navigation;
using namespace zelvani::navigation::testing;
using zelvani::origins::Allowed;

TEST(LoadFailure, OnlyNetworkFailuresOfTheServersPagesLeadToTheRetryState)
{
    Allowed allowed;
    connect_with_issuer(allowed);
    using K = LoadErrorKind;
    using A = LoadFailureAction;
    struct Case {
        std::string_view url;
        LoadErrorKind kind;
        LoadFailureAction want;
    };
    const Case cases[] = {
        { "https://app.example/app/", K::Network, A::ShowRetryState },
        { "https://login.example/authorize?x=1", K::Network, A::ShowRetryState },
        // Replaced or stopped loads, and the policy's own refusals, are no failure.
        { "https://app.example/app/", K::Cancelled, A::KeepPage },
        { "https://app.example/app/", K::Interrupted, A::KeepPage },
        { "https://elsewhere.example/", K::Interrupted, A::KeepPage },
        { "https://elsewhere.example/", K::Cancelled, A::KeepPage },
        // Not a network fault: the engine's own handling stays.
        { "https://app.example/report.pdf", K::Other, A::KeepPage },
        { "https://app.example/app/", K::Unloadable, A::KeepPage },
        // Local pages are never answered with the retry page (no loop through it).
        { "zelvani://localhost/", K::Network, A::KeepPage },
        { "about:blank", K::Network, A::KeepPage },
        // A main-frame load the policy would send away goes to the desktop,
        // whether the engine could not show it or its server is unreachable.
        { "mailto:team@example.org", K::Unloadable, A::OpenExternally },
        { "tel:+31201234567", K::Unloadable, A::OpenExternally },
        { "https://elsewhere.example/page", K::Network, A::OpenExternally },
        // Stopped by the navigation filter before anything was sent: the
        // address itself, or for an allowed one the redirect it was led to.
        { "https://elsewhere.example/page", K::Blocked, A::OpenExternally },
        { "https://app.example/go", K::Blocked, A::OpenRedirectTarget },
        { "https://zelvani.localhost/go", K::Blocked, A::OpenRedirectTarget },
        { "ftp://elsewhere.example/", K::Blocked, A::StayPut },
        // Refused addresses stay refused.
        { "file:///etc/passwd", K::Unloadable, A::KeepPage },
        { "steam://run/1", K::Network, A::KeepPage },
    };
    for (const auto& c : cases)
        EXPECT_EQ(decide_load_failure(parsed(c.url), c.kind, allowed), c.want) << c.url;
}

TEST(LoadFailure, BeforeAnyConnectionNoRemotePageIsTheServers)
{
    const Allowed nothing;
    EXPECT_EQ(decide_load_failure(parsed("https://app.example/app/"), LoadErrorKind::Network, nothing),
              LoadFailureAction::OpenExternally);
}

TEST(LoadFailure, RetryPageAddressCarriesTheReason)
{
    EXPECT_EQ(retry_page_url(RetryReason::Unreachable), "zelvani://localhost/?retry=unreachable");
    EXPECT_EQ(retry_page_url(RetryReason::Crashed), "zelvani://localhost/?retry=crashed");
}
