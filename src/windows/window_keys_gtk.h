#pragma once

#include "windows/window_keys.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace zelvani::windows {

// Makes `window` answer the keys and mouse buttons of window_keys.h for its
// web view `webview`. The page gets every key first and keeps what it
// handles (a web app that binds F5 or Ctrl+F itself keeps them): the window
// acts on a key only when the engine hands it back unhandled. Some input is
// taken before the page: Alt+Left and Alt+Right, which the engine reports as
// handled whatever the page did; Ctrl+W and Ctrl+Q, which no page may keep
// from the user; and the mouse's back and forward buttons, which the page
// never sees.
//
// `quit` closes window `main` (and with it the program); a pop-up's Ctrl+W
// closes only the pop-up. Printing goes through print_page's one-dialog
// rule, as the user's; the find keys use the bar add_find_bar put below
// `webview`.
// Main thread only; the handlers live as long as `window` and `webview`.
void attach_window_keys(GtkWindow* window, WebKitWebView* webview, WindowKind kind, std::function<void()> quit);

} // namespace zelvani::windows
