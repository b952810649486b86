#pragma once

#include "navigation/load_failure.h"

#include <webkit2/webkit2.h>

#include <chrono>

namespace zelvani::navigation {

// Replaces whatever `webview` shows by the start page in its retry state,
// with the sentence for `reason`, after `delay`. The page starts no check of
// its own; the user's retry does. Main thread only.
void show_retry_page(WebKitWebView* webview, RetryReason reason,
                     std::chrono::milliseconds delay = std::chrono::milliseconds::zero());

} // namespace zelvani::navigation
