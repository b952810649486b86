#pragma once

#include <chrono>

namespace zelvani::app {

// Caps how often the window hands addresses to the desktop's default
// handler: a small burst at once, then one launch per interval. A page that
// navigates away in a loop opens the user's browser a few times at most.
// Time comes in as an argument, so the limit is tested without a clock.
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

// The window's limit: three at once, then one a second.
inline LaunchRateLimit default_launch_rate_limit()
{
    return LaunchRateLimit(3, std::chrono::seconds(1));
}

} // namespace zelvani::app
