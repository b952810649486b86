#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace zelvani::support {

// Gives the keyboard to the page of `webview`, back on the element that had
// it there (a field, a button), and makes a screen reader hear that
// element: the engine keeps its focused element while the view is without
// the keyboard but tells screen readers only of the view itself, a nameless
// object. Does nothing once the view is gone. Main thread only.
void give_focus_to_page(WebKitWebView* webview);

// The same for the page of the window `widget` is in (each window has one
// web view); nothing when it has none.
void give_focus_to_page_of(GtkWidget* widget);

} // namespace zelvani::support
