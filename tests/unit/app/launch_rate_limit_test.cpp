#include "app/launch_rate_limit.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace zelvani::app;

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
