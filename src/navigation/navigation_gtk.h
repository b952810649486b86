#pragma once

#include "navigation/navigation_filter_gtk.h"
#include "origins/allowed.h"
#include "support/signal_handlers_glib.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

namespace zelvani::navigation {

// Who loads a pop-up's first page: the engine, for the window it asked
// for (it then says when the window is ready to show), or the shell, for a
// link the user asked to open in a new window.
enum class PopupLoad {
    ByEngine,
    ByShell,
};

// Makes a pop-up window for a new-window request of `opener` that the
// policy let through, and returns its web view (owned by its window), or
// null when none may open.
using PopupOpener =
    std::function<WebKitWebView*(WebKitWebView* opener, WebKitNavigationAction* action, PopupLoad load)>;

struct HookState;

// Puts every navigation of a web view through the navigation policy, for as
// long as it lives: allowed pages load, foreign web, mail and telephone
// links go to the desktop's default handler, anything else is dropped.
// Every request for a new window goes through the same policy's new-window
// rule; pop-ups are made by `open_popup`. `allowed` must outlive it. Main
// thread only.
//
// With `filter`, the engine stops a main-frame navigation to an address the
// window may not show before it sends anything (navigation_filter.h); the
// hook hands the stopped address over. `load_connect_address` brings the
// filter up to date with the allowed origins before it navigates. Pop-ups
// run on their opener's content manager, and so under its filter.
class NavigationHook {
public:
    NavigationHook(WebKitWebView* webview, const origins::Allowed& allowed, PopupOpener open_popup,
                   std::shared_ptr<NavigationFilter> filter);
    ~NavigationHook();
    NavigationHook(const NavigationHook&) = delete;
    NavigationHook& operator=(const NavigationHook&) = delete;

    // Loads the application address `connect` asked for. Should that
    // navigation end anywhere but in the window (handed to the desktop,
    // refused, failed before its page showed), the window shows the start
    // page's retry state, where the start page would otherwise wait for
    // ever.
    void load_connect_address(const std::string& address);

private:
    WebKitWebView* m_webview;
    std::shared_ptr<HookState> m_state;
    support::SignalHandlers m_handlers; // last: they go first
};

} // namespace zelvani::navigation
