#pragma once

#include "navigation/navigation_gtk.h"
#include "origins/allowed.h"
#include "windows/rendering_mode.h"
#include "windows/web_app_view_gtk.h"
#include "windows/window_registry.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelvani::windows {

// The pop-up windows the web app opens (a sign-in, a print preview, a page
// of its own), each with one web view related to its opener's: the same web
// process and website data, so `window.opener` and `postMessage` work both
// ways and a sign-in's cookies are the app's. A pop-up is registered under a
// label of its own, which no grant names, and has the same navigation
// policy as window `main`. It shows only documents of the allowed origins
// (popup_showing_gtk.h). Its title names the host of that origin. At most
// `max_open_popups` are open at once.
//
// The toolkit owns each window until it is destroyed; this object owns each
// one's view (web_app_view_gtk.h) until then, and window `main`'s end
// closes them all. It must outlive every pop-up. Main thread only.
class PopupWindows {
public:
    // `allowed` and `registry` must outlive every pop-up.
    PopupWindows(const origins::Allowed& allowed, WindowRegistry& registry, RenderingMode rendering)
        : m_allowed(allowed),
          m_registry(registry),
          m_rendering(rendering)
    {
    }
    PopupWindows(const PopupWindows&) = delete;
    PopupWindows& operator=(const PopupWindows&) = delete;

    // A pop-up for `action` of `opener`, or null when the limit is reached
    // (the opener's console says so). Returns the new web view. Loaded by
    // the engine, it shows once the engine says it is ready; loaded by the
    // shell, it loads the action's request; either way only once its
    // document is found to be of an allowed origin.
    WebKitWebView* open(WebAppView& opener, WebKitNavigationAction* action, navigation::PopupLoad load);

    // Closes every pop-up.
    void close_all();

    // The web views of the open pop-ups, shown or not yet: while there is
    // one, a script message on the content manager it shares with its
    // opener may be the pop-up's.
    std::vector<WebKitWebView*> open_webviews() const;

    // Called as the pop-up `window` is destroyed.
    void forget(GtkWindow* window);

private:
    struct Open {
        std::string label;
        std::unique_ptr<WebAppView> view;
    };

    const origins::Allowed& m_allowed;
    WindowRegistry& m_registry;
    RenderingMode m_rendering;
    unsigned m_serial = 0;
    std::unordered_map<GtkWindow*, Open> m_open;
};

} // namespace zelvani::windows
