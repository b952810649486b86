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

// Gives `webview` the page scripts and the "ipc" message handler for the
// window and web view labels of `site`. Must run before the view loads its
// first page. Main thread only.
std::expected<void, std::string> attach_bridge(WebKitWebView* webview, Bridge& bridge, const CallSite& site);

} // namespace zelvani::bridge
