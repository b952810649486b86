#pragma once

#include "navigation/main_frame_clicks.h"

#include <webkit2/webkit2.h>

#include <memory>

namespace zelvani::navigation {

// Reports into `clicks` every link the user clicks in the top document of
// `webview` that navigates the top frame itself. Views that share a content
// manager (window `main` and its pop-ups) share one watcher, which gives
// each report to the view the user pressed last. The watcher keeps a share
// of `clicks` until the view is gone. Main thread only.
void watch_main_frame_clicks(WebKitWebView* webview, std::shared_ptr<MainFrameClicks> clicks);

} // namespace zelvani::navigation
