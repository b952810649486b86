#pragma once

#include "support/signal_handlers_glib.h"
#include "windows/find_bar_gtk.h"
#include "windows/print_gtk.h"
#include "windows/window_keys.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>

namespace zelvani::windows {

// Makes a window answer the keys and mouse buttons of window_keys.h for its
// web view. The page gets every key first and keeps what it handles (a web
// app that binds F5 or Ctrl+F itself keeps them): the window acts on a key
// only when the engine hands it back unhandled. Some input is taken before
// the page: Alt+Left and Alt+Right, which the engine reports as handled
// whatever the page did; Ctrl+W and Ctrl+Q, which no page may keep from the
// user; and the mouse's back and forward buttons, which the page never sees.
//
// `quit` closes window `main` (and with it the program); a pop-up's Ctrl+W
// closes only the pop-up. Printing goes through `prints`, as the user's; the
// find keys use `find_bar`. Both must outlive this object. Main thread only.
class WindowKeys {
public:
    WindowKeys(GtkWindow* window, WebKitWebView* webview, WindowKind kind, FindBar& find_bar, PrintGuard& prints,
               std::function<void()> quit);
    WindowKeys(const WindowKeys&) = delete;
    WindowKeys& operator=(const WindowKeys&) = delete;

    GtkWindow* window() const { return m_window; }
    WebKitWebView* webview() const { return m_webview; }
    WindowKind kind() const { return m_kind; }
    FindBar& find_bar() const { return m_find_bar; }
    PrintGuard& prints() const { return m_prints; }
    void quit() const { m_quit(); }

private:
    GtkWindow* m_window;
    WebKitWebView* m_webview;
    WindowKind m_kind;
    FindBar& m_find_bar;
    PrintGuard& m_prints;
    std::function<void()> m_quit;
    support::SignalHandlers m_handlers;
};

} // namespace zelvani::windows
