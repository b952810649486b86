#pragma once

#include <chrono>

namespace zelvani::app {

// A token bucket: a small burst at once, then one per interval. The window's
// launches of the desktop handler draw on one (launch_budget.h). Time comes
// in as an argument, so the limit is tested without a clock.
class LaunchRateLimit {
public:
    using Clock = std::chrono::steady_clock;

    LaunchRateLimit(int burst, Clock::duration interval) : m_burst(burst), m_interval(interval) {}

    // True when a launch may go ahead at `now`, which then uses up one.
    bool try_launch(Clock::time_point now);

private:
    int m_burst;
    Clock::duration m_interval;
    // The moment the bucket would be full again; a full bucket holds `m_burst`
    // launches, and each launch pushes the moment one interval further.
    Clock::time_point m_full_at {};
    bool m_started = false;
};

} // namespace zelvani::app
