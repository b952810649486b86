#include "windows/print_budget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

using namespace zelvani::windows;
using namespace std::chrono_literals;

TEST(PrintBudget, APageOnATimerPrintsAFewTimesAndEachPressOnceMore)
{
    const auto start = PrintBudget::Clock::time_point {} + 100h;
    PrintBudget budget;
    zelvani::support::RealPresses presses;
    // window.print() every 300 ms for a minute, across any number of
    // reloads: nothing but time and the user's presses refill the budget.
    int printed = 0;
    for (int i = 0; i < 200; ++i)
        printed += budget.try_print(presses, start + i * 300ms) ? 1 : 0;
    EXPECT_EQ(printed, PrintBudget::unasked_burst);

    // With the budget spent, each real press still prints once, and only
    // a press made by then: one from the future vouches for nothing.
    presses.note(start + 61s);
    EXPECT_FALSE(budget.try_print(presses, start + 60s));
    EXPECT_TRUE(budget.try_print(presses, start + 61s));
    EXPECT_FALSE(budget.try_print(presses, start + 61s));
    // A key held down is one press, however often it repeats.
    EXPECT_TRUE(presses.note_key_down(65, 62000, start + 62s));
    for (std::uint32_t i = 1; i < 30; ++i)
        presses.note_key_down(65, 62000 + i * 33, start + 62s + i * 33ms);
    EXPECT_TRUE(budget.try_print(presses, start + 63s));
    EXPECT_FALSE(budget.try_print(presses, start + 63s));

    // Spent, it comes back one every two minutes.
    EXPECT_FALSE(budget.try_print(presses, start + 119s));
    EXPECT_TRUE(budget.try_print(presses, start + 2min));
    EXPECT_FALSE(budget.try_print(presses, start + 2min + 1s));
    EXPECT_TRUE(budget.try_print(presses, start + 4min));
}
