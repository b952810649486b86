#pragma once

#include "navigation/new_window.h"
#include "support/rate_limit.h"
#include "support/real_presses.h"
#include "support/recent_starts.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace zelvani::navigation {

// Whether the user's own action (a click, a key) started a navigation, as
// the engine's user-gesture flag says. The flag alone proves little: the
// engine passes it on to the timers a click's handler sets.
enum class Gesture {
    User,
    None,
};

// How often one window may hand addresses to the desktop's default handler.
// A navigation with the user's gesture launches at once when it uses up a
// real press of that window (real_presses.h), however fast the user clicks:
// the limit must never eat a click. Everything else (timers, loops,
// redirects, forms submitted by script, and the second and later
// navigations one press's handler starts) shares a small budget that a
// reload does not refill, because the budget lives as long as the window:
// a page that navigates away in a loop, or sets a timer for each launch,
// opens the browser a few times at most. Time comes in as an argument.
class LaunchBudget {
public:
    using Clock = support::RateLimit::Clock;
    static_assert(std::is_same_v<Clock, support::RealPresses::Clock>);

    // Three at once, then one every two minutes: a page looping for a
    // minute gets three launches, however its minute lines up with the
    // refill, and no more than one every two minutes after that.
    static constexpr int unasked_burst = 3;
    static constexpr Clock::duration unasked_interval = std::chrono::minutes(2);

    // For a navigation with `gesture` that began at `started`.
    bool try_launch(Gesture gesture, Clock::time_point started, support::RealPresses& presses, Clock::time_point now)
    {
        return (gesture == Gesture::User && presses.take(started)) || m_unasked.try_take(now);
    }

private:
    support::RateLimit m_unasked { unasked_burst, unasked_interval };
};

// How a navigation to be handed over was started, as far as the launch
// cares: by the user or not, and whether it sends a body (a form's POST),
// which the desktop handler cannot be given.
struct NavigationStart {
    Gesture gesture = Gesture::None;
    RequestMethod method = RequestMethod::Get;
    support::RateLimit::Clock::time_point at {};
};

// The engine tells how a navigation started when it is about to start, but
// some are handed over only later (when the engine has stopped them or has
// their response), when it no longer says. This remembers the last few
// starts to such addresses that were the user's or sent a body, until then.
// A navigation is taken for such a start only if one to that very address
// came within the last ten seconds, and each start counts once; any other
// (a redirect's target, a script's navigation) is an unasked GET.
class NavigationStarts {
public:
    using Clock = support::RecentStarts<NavigationStart>::Clock;
    static_assert(std::is_same_v<Clock, support::RateLimit::Clock>);
    static constexpr Clock::duration validity = std::chrono::seconds(10);
    static constexpr std::size_t remembered = 8;

    void note(std::string_view href, NavigationStart start, Clock::time_point now)
    {
        if (start.gesture != Gesture::User && start.method == RequestMethod::Get)
            return;
        m_starts.note(std::string(href), start, now);
    }

    // The start noted for `href`, its `at` the moment it was noted.
    NavigationStart take(std::string_view href, Clock::time_point now)
    {
        auto taken = m_starts.take(href, now);
        if (!taken)
            return {};
        taken->value.at = taken->at;
        return taken->value;
    }

private:
    support::RecentStarts<NavigationStart> m_starts { remembered, validity };
};

} // namespace zelvani::navigation
