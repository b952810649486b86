#pragma once

#include "support/rate_limit.h"
#include "support/recent_starts.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace zelvani::download {

// Whether the user asked for a download (a click, a key) or a page's script
// started it on its own.
enum class Trigger {
    UserGesture,
    Script,
};

// How many downloads a window's scripts may start without the user asking:
// a few at once, enough for a page that exports a few files together, then
// one every two minutes, too few for a page that fills the Downloads folder
// in a loop. The budget lives as long as the web view, so neither a reload
// nor a new page refills it. Downloads the user asked for always go ahead
// and use up nothing. Time comes in as an argument.
class ScriptDownloadBudget {
public:
    using Clock = support::RateLimit::Clock;

    static constexpr int burst = 3;
    static constexpr Clock::duration interval = std::chrono::minutes(2);

    // True when a download with `trigger` may start at `now`; a script's
    // then counts.
    bool admit(Trigger trigger, Clock::time_point now)
    {
        return trigger == Trigger::UserGesture || m_scripts.try_take(now);
    }

private:
    support::RateLimit m_scripts { burst, interval };
};

// The addresses of the last navigations with the engine's user-gesture
// flag, waiting for the downloads they may turn into: the engine says
// whether a navigation came from the user, but a download only says which
// address it fetches. Each one may vouch for one download of exactly its
// address, soon after, if a real press of the window vouches for it too:
// the engine passes a click's flag on to every timer its handler sets.
class UserNavigations {
public:
    using Clock = support::RecentStarts<std::monostate>::Clock;

    // How long a navigation waits for its download: the response decides
    // it, so a slow server may take a while.
    static constexpr Clock::duration validity = std::chrono::seconds(30);
    // A page cannot make the user click faster than this many times in the
    // validity; older ones are forgotten.
    static constexpr std::size_t remembered = 16;

    void note(std::string address, Clock::time_point now) { m_starts.note(std::move(address), {}, now); }

    // When the user's navigation to `address` began, if it did lately; that
    // navigation is then used up.
    std::optional<Clock::time_point> take(std::string_view address, Clock::time_point now)
    {
        auto taken = m_starts.take(address, now);
        return taken ? std::optional(taken->at) : std::nullopt;
    }

private:
    support::RecentStarts<std::monostate> m_starts { remembered, validity };
};

} // namespace zelvani::download
