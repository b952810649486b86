#pragma once

#include "support/signal_handlers_glib.h"
#include "windows/crash_recovery.h"

#include <webkit2/webkit2.h>

namespace zelvani::windows {

// Answers the death of a web view's web process, whatever its cause, with
// the start page in its retry state instead of a blank window (see
// crash_recovery.h for how a crashing retry page is kept from a reload
// storm). The process itself goes on. Main thread only.
class CrashRecoveryWatch {
public:
    explicit CrashRecoveryWatch(WebKitWebView* webview);
    CrashRecoveryWatch(const CrashRecoveryWatch&) = delete;
    CrashRecoveryWatch& operator=(const CrashRecoveryWatch&) = delete;

private:
    CrashRecovery m_recovery;
    support::SignalHandlers m_handlers;
};

} // namespace zelvani::windows
