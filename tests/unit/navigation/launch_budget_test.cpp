#include "navigation/launch_budget.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace zelvani::navigation;
using namespace std::chrono_literals;

namespace {
const auto start = LaunchBudget::Clock::time_point {} + 100h;
}

TEST(LaunchBudget, AMinuteOfScriptNavigationsLaunchesAFewTimesAtMost)
{
    LaunchBudget budget;
    zelvani::support::RealPresses none;
    int launched = 0;
    // Every 200 ms for a minute, as a looping page does.
    for (int i = 0; i < 300; ++i)
        launched += budget.try_launch(Gesture::None, start + i * 200ms, none, start + i * 200ms) ? 1 : 0;
    EXPECT_EQ(launched, 3);
    // A reload keeps the window and so its budget; the next comes a minute on.
    EXPECT_FALSE(budget.try_launch(Gesture::None, start + 119s, none, start + 119s));
    EXPECT_TRUE(budget.try_launch(Gesture::None, start + 120s, none, start + 120s));
}

TEST(LaunchBudget, EachRealPressLaunchesOnceAndLeavesTheBudgetAlone)
{
    LaunchBudget budget;
    zelvani::support::RealPresses presses;
    // Five clicks on five links within half a second.
    for (int i = 0; i < 5; ++i) {
        presses.note(start + i * 100ms);
        EXPECT_TRUE(budget.try_launch(Gesture::User, start + i * 100ms + 10ms, presses, start + i * 100ms + 10ms));
    }
    // The unasked budget is still whole.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(budget.try_launch(Gesture::None, start + 1s, presses, start + 1s));
    EXPECT_FALSE(budget.try_launch(Gesture::None, start + 1s, presses, start + 1s));
    presses.note(start + 1s);
    EXPECT_TRUE(budget.try_launch(Gesture::User, start + 1s, presses, start + 1s));
    // Spent, it comes back one launch every two minutes.
    EXPECT_FALSE(budget.try_launch(Gesture::None, start + 90s, presses, start + 90s));
    EXPECT_TRUE(budget.try_launch(Gesture::None, start + 121s, presses, start + 121s));
    EXPECT_FALSE(budget.try_launch(Gesture::None, start + 122s, presses, start + 122s));
}

TEST(LaunchBudget, OneClickWithManyTimersLaunchesOnceBeyondTheBudget)
{
    // The engine passes the click's gesture on to every timer its handler
    // sets: each of the twenty navigations comes "with a gesture".
    LaunchBudget budget;
    zelvani::support::RealPresses presses;
    presses.note(start);
    int launched = 0;
    for (int i = 0; i < 20; ++i)
        launched += budget.try_launch(Gesture::User, start + i * 40ms, presses, start + i * 40ms) ? 1 : 0;
    EXPECT_EQ(launched, 1 + LaunchBudget::unasked_burst);
}

TEST(LaunchBudget, ANavigationUnderWayCannotTakeALaterPress)
{
    // A script's navigation with a gesture began before the user's next
    // click; handed over only when it fails, it must not use that click up.
    LaunchBudget budget;
    zelvani::support::RealPresses presses;
    for (int i = 0; i < LaunchBudget::unasked_burst; ++i)
        budget.try_launch(Gesture::None, start, presses, start);
    presses.note(start + 2s);
    EXPECT_FALSE(budget.try_launch(Gesture::User, start + 1s, presses, start + 3s));
    EXPECT_TRUE(budget.try_launch(Gesture::User, start + 2s, presses, start + 3s));
}

TEST(NavigationStarts, AStartCountsOnceForItsOwnAddressWhileFresh)
{
    const NavigationStart clicked { Gesture::User, RequestMethod::Get };
    const NavigationStart posted { Gesture::None, RequestMethod::Other };
    const NavigationStart unasked {};
    NavigationStarts memo;
    memo.note("https://bond.example/a", clicked, start);
    memo.note("https://bond.example/b", unasked, start);
    memo.note("https://bond.example/form", posted, start);
    EXPECT_EQ(memo.take("https://bond.example/b", start + 1s).gesture, Gesture::None);
    const NavigationStart taken = memo.take("https://bond.example/a", start + 1s);
    EXPECT_EQ(taken.gesture, Gesture::User);
    EXPECT_EQ(taken.at, start);
    EXPECT_EQ(memo.take("https://bond.example/a", start + 1s).gesture, Gesture::None);
    EXPECT_EQ(memo.take("https://bond.example/form", start + 1s).method, RequestMethod::Other);
    // A redirect's target was never started by the page: an unasked GET.
    EXPECT_EQ(memo.take("https://bond.example/elsewhere", start + 1s).method, RequestMethod::Get);

    memo.note("https://bond.example/c", clicked, start);
    EXPECT_EQ(memo.take("https://bond.example/c", start + 11s).gesture, Gesture::None);

    // Only the last few are remembered.
    for (int i = 0; i < 9; ++i)
        memo.note("https://bond.example/" + std::to_string(i), clicked, start);
    EXPECT_EQ(memo.take("https://bond.example/0", start).gesture, Gesture::None);
    EXPECT_EQ(memo.take("https://bond.example/8", start).gesture, Gesture::User);
}
