#pragma once

#include "bridge/bridge.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>

namespace zelvani::bridge {

// Which window and web view labels a web view carries; nullopt once it is
// gone from the application's windows.
using SiteLookup = std::function<std::optional<CallSite>(WebKitWebView*)>;

// Registers the "ipc" scheme on `context` (secure, not CORS-enabled) and
// routes its requests into `bridge`. Answers from worker threads are carried
// to the main thread before the request is finished. `bridge` and `lookup`
// must outlive the context. Main thread only; once per context.
void register_ipc_scheme(WebKitWebContext* context, Bridge& bridge, SiteLookup lookup);

// Whether a script message that reached the handler of a view's content
// manager can only have come from that view. It cannot while another view
// shares the manager: a related view (a pop-up) runs on its opener's, and
// the engine does not say which page posted a message.
using SenderKnown = std::function<bool()>;

// Gives `webview` the page scripts and the "ipc" message handler for the
// window and web view labels of `site`. A message that arrives while
// `sender_known` says no is dropped unanswered, as one with a wrong key is:
// it might come from a pop-up, which must not borrow `site`'s grants.
// Must run before the view loads its first page. Main thread only.
std::expected<void, std::string> attach_bridge(WebKitWebView* webview, Bridge& bridge, const CallSite& site,
                                               SenderKnown sender_known);

} // namespace zelvani::bridge
