#pragma once

namespace zelvani::app {

// Decides whether a crashed web process is answered with the start page in
// its retry state. One crash gets one retry page. When the retry page itself
// dies before it has finished loading, loading it again would only crash
// again, as fast as the engine can respawn a process; that crash is let be.
// A page that has loaded since (the retry page, or the web app after the
// user retried) arms the recovery again.
class CrashRecovery {
public:
    // The web process died. True when the retry page should be shown.
    bool on_crash()
    {
        if (m_recovering)
            return false;
        m_recovering = true;
        return true;
    }

    // A page finished loading in the view.
    void on_page_loaded() { m_recovering = false; }

private:
    bool m_recovering = false;
};

} // namespace zelvani::app
