#pragma once

#include "bridge/bridge.h"

#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <vector>

namespace zelvani::bridge {

// Which window and web view labels a web view carries; nullopt once it is
// gone from the application's windows.
using SiteLookup = std::function<std::optional<CallSite>(WebKitWebView*)>;

// Registers the "ipc" scheme on `context` (secure, not CORS-enabled) and
// routes its requests into `bridge`. Answers from worker threads are carried
// to the main thread before the request is finished. `bridge` and `lookup`
// must outlive the context. Main thread only; once per context.
void register_ipc_scheme(WebKitWebContext* context, Bridge& bridge, SiteLookup lookup);

// The other web views whose pages run on a view's content manager, so that
// their script messages reach its "ipc" handler too: the related views (a
// pop-up) opened from it. The engine does not say which page posted a
// message.
using SharingViews = std::function<std::vector<WebKitWebView*>()>;

// Gives `webview` the page scripts and the "ipc" message handler for the
// window and web view labels of `site`. While `sharing` names any view, a
// message is not dispatched, since it might come from one of those, which
// must not borrow `site`'s grants: a call with the right key is refused
// instead, its refusal sent to `webview` and every sharing view, where only
// the sender has a callback waiting for it.
// Must run before the view loads its first page. Main thread only.
std::expected<void, std::string> attach_bridge(WebKitWebView* webview, Bridge& bridge, const CallSite& site,
                                               SharingViews sharing);

} // namespace zelvani::bridge
