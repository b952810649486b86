#pragma once

#include "url/url.h"

#include <chrono>
#include <string>

namespace zelvani::app {

// The link the user last clicked in the main frame's own document, as its
// watcher reported it, waiting for the navigation the click starts. A
// navigation to exactly that address, soon after, is that click's: it is the
// main frame's, and the policy can hand it over before it starts. Any other
// navigation is left to the engine's later word (see frame_navigation.h).
class MainFrameClicks {
public:
    using Clock = std::chrono::steady_clock;

    // How long a click waits for its navigation; the engine starts it at once.
    static constexpr Clock::duration validity = std::chrono::seconds(2);

    void note(const url::Url& link, Clock::time_point now)
    {
        m_link = link.href();
        m_at = now;
        m_pending = true;
    }

    // True when `target` is the pending click's navigation, which is then used up.
    bool take(const url::Url& target, Clock::time_point now)
    {
        if (!m_pending || now - m_at > validity || target.href() != m_link)
            return false;
        m_pending = false;
        return true;
    }

private:
    std::string m_link;
    Clock::time_point m_at {};
    bool m_pending = false;
};

} // namespace zelvani::app
