#pragma once

#include "navigation/load_failure.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <string>

namespace zelvani::navigation {

// Loads `address` into `webview` after `delay`, from a main-loop source,
// never from the handler that asks: the engine reports failures, crashes and
// commits from inside its own load machinery, which a new load must not
// reenter. Main thread only.
void load_from_main_loop(WebKitWebView* webview, std::string address,
                         std::chrono::milliseconds delay = std::chrono::milliseconds::zero());

// Replaces whatever `webview` shows by the start page in its retry state,
// with the sentence for `reason`, after `delay`. The page starts no check of
// its own; the user's retry does. Main thread only.
void show_retry_page(WebKitWebView* webview, RetryReason reason,
                     std::chrono::milliseconds delay = std::chrono::milliseconds::zero());

} // namespace zelvani::navigation
