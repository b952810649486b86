#include "navigation/main_frame_clicks.h"

#include "navigation_test_urls.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace zelvani::navigation;
using namespace zelvani::navigation::testing;
using zelvani::url::Url;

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
