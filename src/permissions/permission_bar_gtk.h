#pragma once

#include "permissions/permission_store.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace zelvani::permissions {

// The question bar above a web view: one question at a time, with
// "Toestaan" and "Weigeren". It is the toolkit's own widgets, out of reach
// of every page, and never takes the focus from the page: the page goes
// on while a question waits. Main thread only; the widgets belong to the
// window they are packed into.

// Puts a new, hidden bar above `content` (the web view, or the box holding
// it) and returns the box holding both, for the caller to put in the window
// in its place. `webview` keeps the bar weakly.
GtkWidget* add_question_bar(WebKitWebView* webview, GtkWidget* content);

// Shows `text` in the bar of `webview`, in place of any question there, and
// calls `answered` once when the user presses one of its buttons (the bar
// hides first). A press counts only once the bar has been on screen, in the
// active window, for answer_gate.h's delay, counted from now for each new
// question; earlier ones do nothing. False when `webview` has no bar (or
// its bar is gone).
bool show_question(WebKitWebView* webview, const std::string& text, std::function<void(Answer)> answered);

// Hides the bar of `webview`; the question's callback is dropped uncalled.
void hide_question(WebKitWebView* webview);

} // namespace zelvani::permissions
