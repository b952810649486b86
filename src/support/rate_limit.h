#pragma once

#include <chrono>

namespace zelvani::support {

// A token bucket: a small burst at once, then one per interval, however the
// takes line up with the refill. The window's launches of the desktop
// handler and the downloads its scripts start each draw on one. Time comes
// in as an argument, so the limit is tested without a clock.
class RateLimit {
public:
    using Clock = std::chrono::steady_clock;

    RateLimit(int burst, Clock::duration interval) : m_burst(burst), m_interval(interval) {}

    // True when one more may go ahead at `now`, which then uses it up.
    bool try_take(Clock::time_point now);

private:
    int m_burst;
    Clock::duration m_interval;
    // The moment the bucket would be full again; a full bucket holds
    // `m_burst`, and each take pushes the moment one interval further.
    Clock::time_point m_full_at {};
    bool m_started = false;
};

} // namespace zelvani::support
