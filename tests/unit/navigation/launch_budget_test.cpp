#include "navigation/launch_budget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>

using namespace zelvani::navigation;
using namespace std::chrono_literals;

namespace {
const auto start = LaunchBudget::Clock::time_point {} + 100h;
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
    // With the budget spent, a press still launches.
    presses.note(start + 1s);
    EXPECT_TRUE(budget.try_launch(Gesture::User, start + 1s, presses, start + 1s));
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

TEST(NavigationStarts, OnlyTheUsersStartsAndThoseWithABodyAreKeptWithTheirMoment)
{
    const NavigationStart clicked { Gesture::User, RequestMethod::Get };
    const NavigationStart posted { Gesture::None, RequestMethod::Other };
    const NavigationStart unasked {};
    NavigationStarts memo;
    memo.note("https://bond.example/a", clicked, start);
    memo.note("https://bond.example/form", posted, start + 1s);
    // A page's own GETs, however many, take no place from the user's.
    for (std::size_t i = 0; i < 2 * NavigationStarts::remembered; ++i)
        memo.note("https://bond.example/b", unasked, start + 2s);
    EXPECT_EQ(memo.take("https://bond.example/b", start + 3s).gesture, Gesture::None);
    const NavigationStart taken = memo.take("https://bond.example/a", start + 3s);
    EXPECT_EQ(taken.gesture, Gesture::User);
    EXPECT_EQ(taken.at, start);
    const NavigationStart form = memo.take("https://bond.example/form", start + 3s);
    EXPECT_EQ(form.method, RequestMethod::Other);
    EXPECT_EQ(form.at, start + 1s);
    // A redirect's target was never started by the page: an unasked GET.
    const NavigationStart elsewhere = memo.take("https://bond.example/elsewhere", start + 3s);
    EXPECT_EQ(elsewhere.gesture, Gesture::None);
    EXPECT_EQ(elsewhere.method, RequestMethod::Get);
}
