#include "app/crash_recovery.h"
#include "app/frame_navigation.h"
#include "app/launch_rate_limit.h"
#include "app/load_failure.h"
#include "app/main_frame_clicks.h"

#include <gtest/gtest.h>

using namespace zelvani::app;
using zelvani::connect::Allowed;
using zelvani::url::Url;

namespace {

Url parsed(std::string_view text)
{
    auto url = Url::parse(text);
    EXPECT_TRUE(url) << text;
    return url ? *url : *Url::parse("about:blank");
}

void connect_with_issuer(Allowed& allowed)
{
    allowed.replace({ "https://app.example", "https://login.example" });
}

} // namespace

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

TEST(FrameNavigation, AddressesForTheDesktopWaitUntilTheFrameIsKnown)
{
    Allowed allowed;
    connect_with_issuer(allowed);
    struct Case {
        std::string_view url;
        EarlyDecision before;
        NavigationAction main_frame;
        NavigationAction frame;
    };
    using E = EarlyDecision;
    using N = NavigationAction;
    const Case cases[] = {
        { "https://app.example/app/", E::Allow, N::Allow, N::Allow },
        { "zelvani://localhost/", E::Allow, N::Allow, N::Allow },
        { "about:blank", E::Allow, N::Allow, N::Allow },
        { "https://video.example/embed/1", E::AwaitFrame, N::OpenExternally, N::Allow },
        { "http://app.example/app/", E::AwaitFrame, N::OpenExternally, N::Allow },
        { "mailto:team@example.org", E::AwaitFrame, N::OpenExternally, N::Allow },
        // Refused in any frame: a frame is no way round the policy's refusals.
        { "file:///etc/passwd", E::Refuse, N::Refuse, N::Allow },
        { "steam://run/1", E::Refuse, N::Refuse, N::Allow },
    };
    for (const auto& c : cases) {
        const Url url = parsed(c.url);
        EXPECT_EQ(decide_before_frame_known(url, allowed), c.before) << c.url;
        EXPECT_EQ(decide_response(url, true, allowed), c.main_frame) << c.url;
        EXPECT_EQ(decide_response(url, false, allowed), c.frame) << c.url;
    }
}

TEST(LaunchRateLimit, AllowsABurstThenOnePerInterval)
{
    using namespace std::chrono_literals;
    LaunchRateLimit limit(3, 1s);
    const auto start = LaunchRateLimit::Clock::time_point {} + 100h;
    int launched = 0;
    for (int i = 0; i < 50; ++i)
        launched += limit.try_launch(start + i * 10ms) ? 1 : 0;
    EXPECT_EQ(launched, 3); // fifty in half a second: the burst alone

    EXPECT_FALSE(limit.try_launch(start + 900ms));
    EXPECT_TRUE(limit.try_launch(start + 1s));
    EXPECT_FALSE(limit.try_launch(start + 1500ms));
    EXPECT_TRUE(limit.try_launch(start + 2s));

    // A long pause refills the burst, and no more than the burst.
    int after_pause = 0;
    for (int i = 0; i < 10; ++i)
        after_pause += limit.try_launch(start + 1h) ? 1 : 0;
    EXPECT_EQ(after_pause, 3);
}

TEST(CrashRecovery, OneRetryPagePerCrashAndBackoffForACrashingRetryPage)
{
    using namespace std::chrono_literals;
    using Delay = CrashRecovery::Delay;
    CrashRecovery recovery;
    EXPECT_EQ(recovery.on_crash(), Delay::zero());
    // The retry page keeps dying before it loads: each reload waits longer.
    const Delay backoff[] = { 1s, 2s, 4s, 8s, 16s, 32s, 32s, 32s };
    for (const Delay want : backoff)
        EXPECT_EQ(recovery.on_crash(), want);
    // Once a page has loaded, the next crash is answered at once again.
    recovery.on_page_loaded();
    EXPECT_EQ(recovery.on_crash(), Delay::zero());
    EXPECT_EQ(recovery.on_crash(), 1s);
    recovery.on_page_loaded();
    EXPECT_EQ(recovery.on_crash(), Delay::zero());
}

TEST(MainFrameClicks, AClickVouchesOnceForItsOwnNavigationSoonAfter)
{
    using namespace std::chrono_literals;
    const auto now = MainFrameClicks::Clock::time_point {} + 100h;
    const Url link = parsed("https://elsewhere.example/page?x=1#top");
    MainFrameClicks clicks;
    EXPECT_FALSE(clicks.take(link, now)); // nothing clicked

    clicks.note(link, now);
    EXPECT_FALSE(clicks.take(parsed("https://elsewhere.example/page?x=1"), now)); // another address
    EXPECT_TRUE(clicks.take(link, now + 10ms));
    EXPECT_FALSE(clicks.take(link, now + 20ms)); // used up: a later frame navigation there is the frame's

    clicks.note(link, now);
    EXPECT_FALSE(clicks.take(link, now + 3s)); // too late to be the click's
    // A newer click replaces an older one.
    clicks.note(link, now);
    clicks.note(parsed("https://other.example/"), now);
    EXPECT_FALSE(clicks.take(link, now));
    EXPECT_TRUE(clicks.take(parsed("https://other.example/"), now));
}
