#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace zelvani::windows {

// Who asks for a print: the user, with the window's own key (Ctrl+P), or a
// page (`window.print()`, the `print_page` command), which may print only
// when a press of the user's vouches for it or its budget allows
// (print_budget.h).
enum class PrintAsker { UserKey, Page };

// Opens the desktop's print dialog for the page `webview` shows now, without
// a parent window, and prints it if the user says so. `window` is the
// toplevel `webview` lives in: it has one print dialog at a time, and a
// request while that one is open shows nothing and costs nothing.
//
// Returns at once: the dialog runs on the main loop like any window, not
// in a loop of its own, so nothing waits for it, and closing `window`
// closes its dialog too. Main thread only.
void print_page(GtkWindow* window, WebKitWebView* webview, PrintAsker asker);

// Takes the page's own print requests (`window.print()`) from the engine,
// whose dialog would wait in a main loop of its own and keep every other
// window from closing meanwhile, and hands them to print_page as a page's.
// `window.print()` then returns at once. Main thread only.
void attach_print_guard(WebKitWebView* webview);

} // namespace zelvani::windows
