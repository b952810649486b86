#pragma once

#include "app/load_failure.h"

#include <webkit2/webkit2.h>

#include <chrono>

namespace zelvani::app {

// Replaces whatever `webview` shows by the start page in its retry state,
// with the sentence for `reason`, after `delay`. The page starts no check of
// its own; the user's retry does. Main thread only.
void show_retry_page(WebKitWebView* webview, RetryReason reason,
                     std::chrono::milliseconds delay = std::chrono::milliseconds::zero());

// Answers the death of the view's web process, whatever its cause, with the
// start page in its retry state instead of a blank window (see
// crash_recovery.h for how a crashing retry page is kept from a reload
// storm). The process itself goes on. Main thread only.
void attach_crash_recovery(WebKitWebView* webview);

} // namespace zelvani::app
