#pragma once

#include <webkit2/webkit2.h>

namespace zelvani::app {

// Looks for a GPU that can render and, where there is none, turns the web
// view's accelerated compositing off (see rendering_mode.h). Call on a new
// web view before it loads anything. Main thread only.
void apply_rendering_mode(WebKitWebView* webview);

} // namespace zelvani::app
