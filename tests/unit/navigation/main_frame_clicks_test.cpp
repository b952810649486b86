#include "navigation/main_frame_clicks.h"

#include "navigation_test_urls.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace zelvani::navigation;
using namespace zelvani::navigation::testing;
using zelvani::url::Url;

TEST(MainFrameClicks, AClickVouchesOnlyForExactlyItsOwnAddress)
{
    using namespace std::chrono_literals;
    const auto now = MainFrameClicks::Clock::time_point {} + 100h;
    const Url link = parsed("https://elsewhere.example/page?x=1#top");
    for (const char* other : { "https://elsewhere.example/page?x=1", "https://elsewhere.example/page?x=1#other",
                               "https://elsewhere.example/page?x=2#top", "http://elsewhere.example/page?x=1#top" }) {
        SCOPED_TRACE(other);
        MainFrameClicks clicks;
        clicks.note(link, now);
        EXPECT_FALSE(clicks.take(parsed(other), now));
        // Asking for another address did not use the click up.
        EXPECT_TRUE(clicks.take(link, now + 10ms));
    }
    // The same address written otherwise is the same address.
    MainFrameClicks clicks;
    clicks.note(link, now);
    EXPECT_TRUE(clicks.take(parsed("HTTPS://Elsewhere.Example:443/page?x=1#top"), now));
}
