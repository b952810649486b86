#include "support/real_presses.h"

#include <gtest/gtest.h>

using namespace zelvani::support;
using namespace std::chrono_literals;

namespace {
const auto start = RealPresses::Clock::time_point {} + 100h;
}

TEST(RealPresses, EachPressVouchesOnceWhileFresh)
{
    RealPresses presses;
    EXPECT_FALSE(presses.take(start));
    EXPECT_FALSE(presses.last());
    presses.note(start);
    presses.note(start + 1s);
    EXPECT_EQ(presses.last(), start + 1s);
    EXPECT_TRUE(presses.take(start + 2s));
    EXPECT_TRUE(presses.take(start + 2s));
    EXPECT_FALSE(presses.take(start + 2s));
    // A press the page did nothing with is of no use to it later on.
    presses.note(start + 3s);
    EXPECT_FALSE(presses.take(start + 3s + RealPresses::validity + 1ms));
    // Only the last few are remembered.
    for (int i = 0; i < 20; ++i)
        presses.note(start + 20s);
    // What began before a press cannot use it up.
    EXPECT_FALSE(presses.take(start + 19s));
    int taken = 0;
    while (presses.take(start + 20s))
        ++taken;
    EXPECT_EQ(taken, 8);
}
