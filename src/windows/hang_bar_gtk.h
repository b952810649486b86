#pragma once

#include <webkit2/webkit2.h>

namespace zelvani::windows {

// The bar above a web view that says its page does not respond, once the
// view's web process has not answered for a while (hang_watch.h), with
// "Wachten" and "Pagina stoppen". Stopping ends the web process, which the
// window answers as it answers a crash: window `main` with the start page
// in its retry state, a pop-up by closing. It never takes the focus from
// the page: a screen reader hears it appear, and Alt+W and Alt+S press its
// buttons (a hung page keeps every other key, Tab included). A press counts
// only once the bar has been on screen a moment (permissions/answer_gate.h).
// Main thread only; the widgets belong to the window.

// Puts a hidden bar directly above `webview`, which must already sit in the
// box that download::add_download_bar made for it. The bar, its handlers
// and its timer end with the window.
void attach_hang_bar(WebKitWebView* webview);

} // namespace zelvani::windows
