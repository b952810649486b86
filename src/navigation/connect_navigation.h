#pragma once

namespace zelvani::navigation {

// How a main-frame navigation ended, as far as the window knows.
enum class NavigationEnd {
    Committed,  // its page is shown in the window
    HandedOver, // the desktop's default handler got its address
    Refused,    // the navigation policy stopped it
    Failed,     // it failed before showing anything
    Cancelled,  // another navigation took its place, or it was stopped on purpose
};

// The navigation `connect` asked window `main` for, from its start until it
// ends. The start page waits for it with its ball bouncing and no button:
// should it end anywhere but in the window (an application address that
// redirects to a site the window may not show, say), the page would wait
// for ever, so the window must show the retry state instead.
class ConnectNavigation {
public:
    void started() { m_pending = true; }

    // Whether the window must now show the start page's retry state. Only
    // the first end of a pending navigation counts; a cancelled one leaves
    // the wait to the navigation that took its place.
    bool must_show_retry(NavigationEnd end)
    {
        if (!m_pending)
            return false;
        switch (end) {
        case NavigationEnd::Cancelled:
            return false;
        case NavigationEnd::Committed:
            m_pending = false;
            return false;
        case NavigationEnd::HandedOver:
        case NavigationEnd::Refused:
        case NavigationEnd::Failed:
            m_pending = false;
            return true;
        }
        return false;
    }

private:
    bool m_pending = false;
};

} // namespace zelvani::navigation
