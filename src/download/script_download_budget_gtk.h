#pragma once

#include <webkit2/webkit2.h>

namespace zelvani::download {

// The budget of downloads a web view's scripts may start without the user
// asking (script_download_budget.h), kept on the web view and freed with
// it, so neither a reload nor a new page refills it.

// Gives `webview` its budget and watches its "decide-policy" for the
// navigations the user makes (the engine's user-gesture flag), and its
// real presses, which a download must both use up to count as the user's.
// The handler only watches and decides nothing, so it sees a navigation
// only if no handler connected before it has stopped the signal: connect
// it before the navigation policy's. Call once per web view. Main thread
// only; the handler lives as long as the web view.
void watch_user_navigations(WebKitWebView* webview);

// Whether `download` may go ahead: it may when the user asked for it, when
// its web view's scripts have budget left, or when it has no watched web
// view. A download refused is cancelled, with a line in its page's
// console. Main thread only.
bool admit_download(WebKitDownload* download);

} // namespace zelvani::download
