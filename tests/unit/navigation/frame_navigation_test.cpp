#include "navigation/frame_navigation.h"

#include "navigation_test_urls.h"

#include <gtest/gtest.h>

using namespace zelvani::navigation;
using namespace zelvani::navigation::testing;
using zelvani::origins::Allowed;
using zelvani::url::Url;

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
        // In the top frame a blob: or data: page counts by its origin; a
        // frame may load any.
        { "blob:https://app.example/0b1c", E::Allow, N::Allow, N::Allow },
        { "blob:https://tickets.example/0b1c", E::Allow, N::Refuse, N::Allow },
        { "data:text/html,<input type=password>", E::Allow, N::Refuse, N::Allow },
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
