#pragma once

#include "app/launch_rate_limit.h"

#include <array>
#include <chrono>
#include <string>
#include <string_view>

namespace zelvani::app {

// Whether the user's own action (a click, a key) started a navigation, as
// the engine's user-gesture flag says.
enum class Gesture {
    User,
    None,
};

// How often one window may hand addresses to the desktop's default handler.
// Each navigation the user started launches once, however fast the user
// clicks: the limit must never eat a click. Navigations nobody asked for
// (timers, loops, redirects, forms submitted by script) share a small
// budget that a reload does not refill, because the budget lives as long as
// the window: a page that navigates away in a loop opens the browser a few
// times at most. Time comes in as an argument.
class LaunchBudget {
public:
    using Clock = LaunchRateLimit::Clock;

    // Three at once, then one every two minutes: a page looping for a
    // minute gets three launches, however its minute lines up with the
    // refill, and no more than one every two minutes after that.
    static constexpr int unasked_burst = 3;
    static constexpr Clock::duration unasked_interval = std::chrono::minutes(2);

    bool try_launch(Gesture gesture, Clock::time_point now)
    {
        return gesture == Gesture::User || m_unasked.try_launch(now);
    }

private:
    LaunchRateLimit m_unasked { unasked_burst, unasked_interval };
};

// The engine tells whether the user started a navigation when it is about
// to start, but some are handed over only later (at their response, or when
// they fail), when it no longer says. This remembers the flag of the last
// few such addresses until then. A navigation is taken for the user's only
// if the user started one to that very address within the last ten seconds,
// and each such start counts once.
class GestureMemo {
public:
    using Clock = LaunchRateLimit::Clock;
    static constexpr Clock::duration validity = std::chrono::seconds(10);

    void note(std::string_view href, Gesture gesture, Clock::time_point now)
    {
        if (gesture != Gesture::User)
            return;
        Entry& entry = m_entries[m_next];
        m_next = (m_next + 1) % m_entries.size();
        entry = Entry { std::string(href), now, true };
    }

    Gesture take(std::string_view href, Clock::time_point now)
    {
        for (Entry& entry : m_entries) {
            if (entry.used && entry.href == href && now - entry.at <= validity) {
                entry.used = false;
                return Gesture::User;
            }
        }
        return Gesture::None;
    }

private:
    struct Entry {
        std::string href;
        Clock::time_point at {};
        bool used = false;
    };
    std::array<Entry, 8> m_entries {};
    std::size_t m_next = 0;
};

} // namespace zelvani::app
