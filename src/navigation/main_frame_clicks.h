#pragma once

#include "support/recent_starts.h"
#include "url/url.h"

#include <chrono>
#include <string>
#include <variant>

namespace zelvani::navigation {

// The link the user last clicked in the main frame's own document, as its
// watcher reported it, waiting for the navigation the click starts. A
// navigation to exactly that address, soon after, is that click's: it is the
// main frame's, and the policy can hand it over before it starts. Any other
// navigation is left to the engine's later word (see frame_navigation.h).
class MainFrameClicks {
public:
    using Clock = support::RecentStarts<std::monostate>::Clock;

    // How long a click waits for its navigation; the engine starts it at once.
    static constexpr Clock::duration validity = std::chrono::seconds(2);

    void note(const url::Url& link, Clock::time_point now) { m_last.note(std::string(link.href()), {}, now); }

    // True when `target` is the pending click's navigation, which is then used up.
    bool take(const url::Url& target, Clock::time_point now) { return m_last.take(target.href(), now).has_value(); }

private:
    // Only the last click: a newer one means the user went on from the older.
    support::RecentStarts<std::monostate> m_last { 1, validity };
};

} // namespace zelvani::navigation
