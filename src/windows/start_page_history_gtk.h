#pragma once

#include <webkit2/webkit2.h>

namespace zelvani::windows {

// Keeps the start page out of the engine's back/forward cache. A page that
// goes back to it (history.back() on the web app's first page) must get it
// afresh, so that it connects again; restored from the cache it would sit in
// its connecting state for good, since it connects only as it loads. Pages
// of the web app are cached as usual. Call before the view's first load.
// Main thread only.
void keep_start_page_out_of_history_cache(WebKitWebView* webview);

} // namespace zelvani::windows
