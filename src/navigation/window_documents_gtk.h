#pragma once

#include "origins/allowed.h"
#include "support/signal_handlers_glib.h"

#include <webkit2/webkit2.h>

#include <memory>

namespace zelvani::navigation {

struct DocumentWatch;

// Keeps window `main` on the web app's documents (window_documents.h). Each
// document the window shows is judged by its origin as it is committed: by
// its address where that fixes the origin, else by asking the document. One
// the window may not show is replaced by the web app's last page at once
// (web_app_return.h). Blob: and data: pages of other origins never get this
// far: their response is refused (frame_navigation.h). `allowed` must
// outlive it. Main thread only.
class MainWindowDocuments {
public:
    MainWindowDocuments(WebKitWebView* webview, const origins::Allowed& allowed);
    ~MainWindowDocuments();
    MainWindowDocuments(const MainWindowDocuments&) = delete;
    MainWindowDocuments& operator=(const MainWindowDocuments&) = delete;

private:
    // Shared with the questions to the document still on their way.
    std::shared_ptr<DocumentWatch> m_watch;
    support::SignalHandlers m_handlers;
};

} // namespace zelvani::navigation
