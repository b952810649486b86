#pragma once

#include "app/main_frame_clicks.h"

#include <webkit2/webkit2.h>

namespace zelvani::app {

// Reports into `clicks` every link the user clicks in the top document of
// `webview` that navigates the top frame itself. `clicks` must outlive the
// view. Main thread only.
void watch_main_frame_clicks(WebKitWebView* webview, MainFrameClicks& clicks);

} // namespace zelvani::app
