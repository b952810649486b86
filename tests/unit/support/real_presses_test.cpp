#include "support/real_presses.h"

#include <gtest/gtest.h>

#include <cstdint>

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

TEST(RealPresses, AKeyHeldDownIsOnePressHoweverOftenItRepeats)
{
    constexpr std::uint16_t space = 65;
    constexpr std::uint16_t enter = 36;
    RealPresses presses;
    // Held for two seconds: the first press and some thirty repeats, each
    // with the display server's time of it.
    EXPECT_TRUE(presses.note_key_down(space, 1000, start));
    for (std::uint32_t i = 1; i <= 30; ++i)
        EXPECT_FALSE(presses.note_key_down(space, 1000 + i * 33, start + i * 33ms));
    // Another key pressed meanwhile is a press of its own.
    EXPECT_TRUE(presses.note_key_down(enter, 2000, start + 1s));
    presses.note_key_up(enter);
    int taken = 0;
    while (presses.take(start + 2s))
        ++taken;
    EXPECT_EQ(taken, 2);

    // Let go and pressed again, five times: five presses.
    presses.note_key_up(space);
    for (std::uint32_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(presses.note_key_down(space, 3000 + i * 100, start + 3s + i * 100ms));
        presses.note_key_up(space);
    }
    while (presses.take(start + 4s))
        ++taken;
    EXPECT_EQ(taken, 7);

    // Held while the keyboard went elsewhere and let go there: no release
    // comes, and the next press still counts.
    EXPECT_TRUE(presses.note_key_down(space, 5000, start + 5s));
    presses.forget_held_keys();
    EXPECT_TRUE(presses.note_key_down(space, 6000, start + 6s));
    // The highest code the toolkit can report is kept like any other.
    EXPECT_TRUE(presses.note_key_down(0xFFFF, 6000, start + 6s));
    EXPECT_FALSE(presses.note_key_down(0xFFFF, 6001, start + 6s));
}

TEST(RealPresses, AKeyTheEngineHandsBackIsNoPressAndLeavesNoKeyHeld)
{
    constexpr std::uint16_t k = 45;
    constexpr std::uint16_t x = 53;
    RealPresses presses;
    // A quick tap the page leaves alone, and another key's: the engine hands
    // each press back once the page has answered, after both releases.
    EXPECT_TRUE(presses.note_key_down(k, 1000, start));
    presses.note_key_up(k);
    EXPECT_TRUE(presses.note_key_down(x, 1005, start));
    presses.note_key_up(x);
    EXPECT_FALSE(presses.note_key_down(k, 1000, start));
    EXPECT_FALSE(presses.note_key_down(x, 1005, start));
    // Each is handed back once: the next press of the key counts.
    EXPECT_TRUE(presses.note_key_down(k, 1100, start + 100ms));
    int taken = 0;
    while (presses.take(start + 1s))
        ++taken;
    EXPECT_EQ(taken, 3);

    // A held key's repeats, handed back in turn, count no more than they.
    presses.note_key_up(k);
    EXPECT_TRUE(presses.note_key_down(k, 2000, start + 2s));
    EXPECT_FALSE(presses.note_key_down(k, 2500, start + 2s));
    EXPECT_FALSE(presses.note_key_down(k, 2000, start + 2s));
    EXPECT_FALSE(presses.note_key_down(k, 2500, start + 2s));
    presses.note_key_up(k);
    EXPECT_TRUE(presses.note_key_down(k, 3000, start + 3s));
}
