#include "windows/print_budget.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace zelvani::windows;
using namespace std::chrono_literals;

TEST(PrintBudget, EachPressPrintsOnceBeyondTheBudgetAndLeavesItAlone)
{
    const auto start = PrintBudget::Clock::time_point {} + 100h;
    PrintBudget budget;
    zelvani::support::RealPresses presses;
    // A press's print is the user's: the budget is still whole after five.
    for (int i = 0; i < 5; ++i) {
        presses.note(start + i * 1s);
        EXPECT_TRUE(budget.try_print(presses, start + i * 1s));
    }
    // Asked once those presses are of no use any more.
    const auto later = start + 5s + zelvani::support::RealPresses::validity;
    for (int i = 0; i < PrintBudget::unasked_burst; ++i)
        EXPECT_TRUE(budget.try_print(presses, later));
    EXPECT_FALSE(budget.try_print(presses, later));

    // With the budget spent, each real press still prints once.
    presses.note(later);
    EXPECT_TRUE(budget.try_print(presses, later));
    EXPECT_FALSE(budget.try_print(presses, later));
}
