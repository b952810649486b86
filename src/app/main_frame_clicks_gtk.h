#pragma once

#include "app/main_frame_clicks.h"

#include <webkit2/webkit2.h>

#include <memory>

namespace zelvani::app {

// Reports into `clicks` every link the user clicks in the top document of
// `webview` that navigates the top frame itself. The watcher keeps a share of
// `clicks` and ends with the view. Main thread only.
void watch_main_frame_clicks(WebKitWebView* webview, std::shared_ptr<MainFrameClicks> clicks);

} // namespace zelvani::app
