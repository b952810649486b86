#pragma once

#include <webkit2/webkit2.h>

namespace zelvani::windows {

// Answers the death of the view's web process, whatever its cause, with the
// start page in its retry state instead of a blank window (see
// crash_recovery.h for how a crashing retry page is kept from a reload
// storm). The process itself goes on. Main thread only.
void attach_crash_recovery(WebKitWebView* webview);

} // namespace zelvani::windows
