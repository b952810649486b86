#include "navigation/web_app_return.h"

#include "navigation_test_urls.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace zelvani::navigation;
using namespace zelvani::navigation::testing;

TEST(WebAppReturn, GoesBackToTheLastPageOfTheWebAppThatCanBeLoadedAgain)
{
    using namespace std::chrono_literals;
    const auto now = WebAppReturn::Clock::time_point {} + 100h;
    WebAppReturn back;
    // Nothing shown yet: the retry state, which waits for the user.
    EXPECT_EQ(back.refused(now, std::nullopt), std::nullopt);

    back.shown(parsed("zelvani://localhost/"));
    back.shown(parsed("https://app.example/app/agenda?week=3"));
    // The web app's own blob: and blank pages cannot be loaded again as they were.
    back.shown(parsed("blob:https://app.example/0b1c"));
    back.shown(parsed("about:blank"));
    EXPECT_EQ(back.refused(now + 1min, now + 1min - 1s), "https://app.example/app/agenda?week=3");
}

TEST(WebAppReturn, ASecondReturnWithoutAPressInBetweenEndsOnTheRetryState)
{
    using namespace std::chrono_literals;
    const auto now = WebAppReturn::Clock::time_point {} + 100h;
    WebAppReturn back;
    back.shown(parsed("https://app.example/app/"));
    EXPECT_EQ(back.refused(now, std::nullopt), "https://app.example/app/");
    // The page sent the window away again by itself, even long after.
    back.shown(parsed("https://app.example/app/"));
    EXPECT_EQ(back.refused(now + 1s, std::nullopt), std::nullopt);
    EXPECT_EQ(back.refused(now + 1h, now - 1s), std::nullopt);
    EXPECT_EQ(back.refused(now + 2h, now + 1h), std::nullopt); // the press came before the last return
    // A press since the last return: the user asked again (a retry, a click in a frame).
    EXPECT_EQ(back.refused(now + 3h, now + 2h + 1s), "https://app.example/app/");
}
