#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace zelvani::windows {

// Opens the desktop's print dialog for the page `webview` shows now, without
// a parent window, and prints it if the user says so. `window` is the
// toplevel `webview` lives in: it has one print dialog at a time, and a
// request while that one is open shows nothing.
//
// Returns when the dialog closes, or at once when the window's dialog is
// already open. The dialog runs a main loop of its own, in which the rest of
// the main thread's work goes on (page calls and their answers, a print
// request of the same window among them), so the caller must hold nothing
// that such work may change. Main thread only.
void print_page(GtkWindow* window, WebKitWebView* webview);

// Holds the page's own print requests (window.print()) to the same rule: none
// while the window's print dialog is open. Main thread only.
void attach_print_guard(WebKitWebView* webview);

} // namespace zelvani::windows
