#include "permissions/answer_gate.h"

#include <gtest/gtest.h>

using namespace zelvani::permissions;
using namespace std::chrono_literals;

namespace {

using Clock = AnswerGate::Clock;

const Clock::time_point start = Clock::time_point(1000h);

TEST(AnswerGate, APressAnswersOnlyOnceTheBarHasShownForTheDelay)
{
    AnswerGate gate;
    EXPECT_FALSE(gate.takes_press_at(start)) << "nothing shown yet";
    EXPECT_EQ(gate.time_left(start), std::nullopt);

    gate.shown(start);
    struct Case {
        const char* why;
        Clock::duration after;
        bool takes;
    };
    const Case cases[] = {
        { "a press from before the bar came", -1ms, false },
        { "the second press of a double click", 150ms, false },
        { "a slow double click", 800ms, false },
        { "just before the delay", AnswerGate::delay - 1ms, false },
        { "at the delay", AnswerGate::delay, true },
        { "long after", 1h, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(gate.takes_press_at(start + c.after), c.takes);
    }
    EXPECT_EQ(gate.time_left(start + 300ms), AnswerGate::delay - 300ms);
    EXPECT_EQ(gate.time_left(start + 2s), Clock::duration::zero());

    // Hidden (another window came to the front) and shown again: the delay
    // counts again from then.
    gate.hidden();
    EXPECT_FALSE(gate.takes_press_at(start + 5s));
    gate.shown(start + 5s);
    EXPECT_FALSE(gate.takes_press_at(start + 5s + 500ms));
    EXPECT_TRUE(gate.takes_press_at(start + 6s));
}

TEST(AnswerGate, AKeyHeldSinceBeforeTheBarOpenedNeverAnswers)
{
    constexpr unsigned enter = 36;
    constexpr unsigned space = 65;
    AnswerGate gate;
    gate.shown(start);

    // Enter 0.15 s after the key that asked, then held: its repeats after
    // the delay are no new press.
    EXPECT_FALSE(gate.key_pressed(enter, start + 150ms));
    EXPECT_FALSE(gate.key_pressed(enter, start + 1500ms));
    EXPECT_FALSE(gate.key_pressed(enter, start + 1550ms));
    gate.key_released(enter);
    EXPECT_TRUE(gate.key_pressed(enter, start + 2s)) << "pressed again, after the delay";
    EXPECT_FALSE(gate.key_pressed(enter, start + 2030ms)) << "and its own repeat";

    // A key that went down while the window was elsewhere is not down
    // here when the window comes back.
    EXPECT_TRUE(gate.key_pressed(space, start + 3s));
    gate.keys_forgotten();
    EXPECT_TRUE(gate.key_pressed(space, start + 4s));

    // Keys never answer a bar that is not showing, fresh or not.
    gate.hidden();
    gate.key_released(space);
    EXPECT_FALSE(gate.key_pressed(space, start + 5s));
}

TEST(AnswerGate, AnEventCountsAtItsOwnTimeStamp)
{
    // 32-bit milliseconds of the same clock.
    const Clock::time_point now = start + 123ms;
    const auto now_ms = static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());

    // Waited in the queue while the shell was busy: it happened earlier than handled.
    EXPECT_EQ(event_moment(now, now_ms - 700), now - 700ms);
    EXPECT_EQ(event_moment(now, now_ms), now);
    // A stamp from the future, or too far back, is on another clock.
    EXPECT_EQ(event_moment(now, now_ms + 50), now);
    EXPECT_EQ(event_moment(now, now_ms - 3'600'000), now);
    EXPECT_EQ(event_moment(now, 0), now);

    // Around the moment the 32-bit stamp wraps to zero.
    const Clock::time_point at_wrap = Clock::time_point(std::chrono::milliseconds(std::uint64_t { 1 } << 32)) + 20ms;
    EXPECT_EQ(event_moment(at_wrap, 0xFFFF'FFF6U), at_wrap - 30ms);
}

} // namespace
