#include "support/rate_limit.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace zelvani::support;

TEST(RateLimit, AllowsABurstThenOnePerInterval)
{
    using namespace std::chrono_literals;
    RateLimit limit(3, 1s);
    const auto start = RateLimit::Clock::time_point {} + 100h;
    int taken = 0;
    for (int i = 0; i < 50; ++i)
        taken += limit.try_take(start + i * 10ms) ? 1 : 0;
    EXPECT_EQ(taken, 3); // fifty in half a second: the burst alone

    EXPECT_FALSE(limit.try_take(start + 900ms));
    EXPECT_TRUE(limit.try_take(start + 1s));
    EXPECT_FALSE(limit.try_take(start + 1500ms));
    EXPECT_TRUE(limit.try_take(start + 2s));

    // A long pause refills the burst, and no more than the burst.
    int after_pause = 0;
    for (int i = 0; i < 10; ++i)
        after_pause += limit.try_take(start + 1h) ? 1 : 0;
    EXPECT_EQ(after_pause, 3);
}
