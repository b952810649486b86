#pragma once

#include "navigation/navigation_gtk.h"
#include "origins/allowed.h"
#include "support/signal_handlers_glib.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

namespace zelvani::windows {

struct Popup;

// When a pop-up window shows, what its title says, and when it closes
// (popup_life.h decides; this maps the engine's signals to it). The window
// shows only once the document it holds is found to be the web app's
// (popup_document.h), judged by the origin the engine gave the document;
// until then it is not even mapped, and one that would show anything else
// closes, or never appears. It is sized and placed by what the page asked
// for, within the screen, centred on its opener where it named no position,
// and `shown` runs as it shows. Main thread only.
//
// Make it before the navigation policy of `webview`, whose load-failed
// handler may stop the signal.
class PopupShowing {
public:
    PopupShowing(GtkWindow* window, WebKitWebView* webview, WebKitWebView* opener, WebKitNavigationAction* action,
                 navigation::PopupLoad load, const origins::Allowed& allowed, std::function<void()> shown);
    ~PopupShowing();
    PopupShowing(const PopupShowing&) = delete;
    PopupShowing& operator=(const PopupShowing&) = delete;

private:
    std::shared_ptr<Popup> m_popup;
    support::SignalHandlers m_handlers;
};

} // namespace zelvani::windows
