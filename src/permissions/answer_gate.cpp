#include "permissions/answer_gate.h"

namespace zelvani::permissions {

namespace {

// Longer than any wait of an event in the queue of a shell that still
// answers; a stamp further back is on another clock.
constexpr std::chrono::milliseconds longest_queue_wait { 10'000 };

} // namespace

std::optional<AnswerGate::Clock::duration> AnswerGate::time_left(Clock::time_point now) const
{
    if (!m_since)
        return std::nullopt;
    const Clock::time_point opens = *m_since + delay;
    return now >= opens ? Clock::duration::zero() : opens - now;
}

bool AnswerGate::takes_press_at(Clock::time_point moment) const
{
    return m_since && moment >= *m_since + delay;
}

bool AnswerGate::key_pressed(std::uint16_t key, Clock::time_point moment)
{
    const bool fresh = m_keys_down.press(key);
    return fresh && takes_press_at(moment);
}

AnswerGate::Clock::time_point event_moment(AnswerGate::Clock::time_point now, std::uint32_t stamp_ms)
{
    using std::chrono::milliseconds;
    const auto now_ms = static_cast<std::uint32_t>(
        std::chrono::duration_cast<milliseconds>(now.time_since_epoch()).count());
    // Unsigned, so a clock that wrapped around 32 bits between the two still subtracts right.
    const std::uint32_t age = now_ms - stamp_ms;
    if (age > static_cast<std::uint32_t>(longest_queue_wait.count()))
        return now;
    return now - milliseconds(age);
}

} // namespace zelvani::permissions
