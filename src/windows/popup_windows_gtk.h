#pragma once

#include "navigation/navigation_gtk.h"
#include "origins/allowed.h"
#include "windows/rendering_mode.h"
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
// policy as window `main`. It shows only documents of the allowed origins,
// judged by the origin the engine gave the document (popup_document.h): one
// that would show anything else closes, or never appears. Its title names
// the host of that origin. At most `max_open_popups` are open at once.
//
// Shared by the handlers that open pop-ups and window `main`'s, which
// closes them all when it goes. Holds no reference to the windows: the
// toolkit owns each one until it is destroyed, which removes it here.
// Main thread only.
class PopupWindows : public std::enable_shared_from_this<PopupWindows> {
public:
    // `allowed` and `registry` must outlive every pop-up.
    PopupWindows(const origins::Allowed& allowed, WindowRegistry& registry, RenderingMode rendering)
        : m_allowed(allowed),
          m_registry(registry),
          m_rendering(rendering)
    {
    }

    // A pop-up for `action` of `opener`, or null when the limit is reached
    // (the opener's console says so). Returns the new web view. Loaded by
    // the engine, it shows once the engine says it is ready; loaded by the
    // shell, it loads the action's request; either way only once its
    // document is found to be of an allowed origin.
    WebKitWebView* open(WebKitWebView* opener, WebKitNavigationAction* action, navigation::PopupLoad load);

    // Closes every pop-up.
    void close_all();

    // The web views of the open pop-ups, shown or not yet: while there is
    // one, a script message on the content manager it shares with its
    // opener may be the pop-up's.
    std::vector<WebKitWebView*> open_webviews() const
    {
        std::vector<WebKitWebView*> views;
        for (const auto& [label, window] : m_open) {
            if (const auto entry = m_registry.find(label))
                views.push_back(entry->webview);
        }
        return views;
    }

    // Called as the pop-up labelled `label` is destroyed.
    void forget(const std::string& label);

private:
    const origins::Allowed& m_allowed;
    WindowRegistry& m_registry;
    RenderingMode m_rendering;
    unsigned m_serial = 0;
    std::unordered_map<std::string, GtkWindow*> m_open;
};

} // namespace zelvani::windows
