#pragma once

#include <algorithm>
#include <chrono>

namespace zelvani::windows {

// Decides when a crashed web process is answered with the start page in its
// retry state. A crash of a page that had loaded gets the retry page at once:
// one retry page per crash. When the retry page itself dies before it has
// finished loading, loading it again at once would only crash again, as fast
// as the engine can start a process; so each such crash in a row waits
// twice as long as the one before, up to half a minute, and the window is
// never left blank for good. A page that loads arms the quick answer again.
class CrashRecovery {
public:
    using Delay = std::chrono::milliseconds;

    static constexpr Delay first_backoff = std::chrono::seconds(1);
    static constexpr Delay longest_backoff = std::chrono::seconds(32);

    // The web process died: how long to wait before showing the retry page.
    Delay on_crash()
    {
        if (!m_recovering) {
            m_recovering = true;
            m_failed_recoveries = 0;
            return Delay::zero();
        }
        const int doublings = std::min(m_failed_recoveries++, 5);
        return std::min(first_backoff * (1 << doublings), longest_backoff);
    }

    // A page finished loading in the view.
    void on_page_loaded() { m_recovering = false; }

private:
    bool m_recovering = false;
    int m_failed_recoveries = 0;
};

} // namespace zelvani::windows
