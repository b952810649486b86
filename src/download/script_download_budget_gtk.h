#pragma once

#include "download/script_download_budget.h"
#include "support/signal_handlers_glib.h"

#include <webkit2/webkit2.h>

#include <memory>

namespace zelvani::download {

// The downloads a web view's scripts may start without the user asking
// (script_download_budget.h). It watches the view's "decide-policy" for the
// navigations the user makes (the engine's user-gesture flag), and its real
// presses, which a download must both use up to count as the user's. The
// handler only watches and decides nothing, so it sees a navigation only if
// no handler connected before it has stopped the signal: make it before the
// navigation policy's. Main thread only.
//
// The budget is shared by a window and the pop-ups it opens, so neither a
// reload, a new page nor a new window refills it.
class ScriptDownloads {
public:
    ScriptDownloads(WebKitWebView* webview, std::shared_ptr<ScriptDownloadBudget> budget);
    ScriptDownloads(const ScriptDownloads&) = delete;
    ScriptDownloads& operator=(const ScriptDownloads&) = delete;

    // Whether `download`, which this view started, may go ahead: it may
    // when the user asked for it or when the budget has some left. A
    // download refused is cancelled, with a line in the page's console.
    bool admit(WebKitDownload* download);

    const std::shared_ptr<ScriptDownloadBudget>& budget() const { return m_budget; }

private:
    WebKitWebView* m_webview;
    std::shared_ptr<ScriptDownloadBudget> m_budget;
    UserNavigations m_user_navigations;
    support::SignalHandlers m_handlers;
};

} // namespace zelvani::download
