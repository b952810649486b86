#pragma once

#include "app/application.h"

#include <webkit2/webkit2.h>

namespace zelvani::app {

// Puts every navigation of `webview` through the navigation policy: allowed
// pages load, foreign web, mail and telephone links go to the desktop's
// default handler, anything else is dropped. The handler holds the
// application by reference; the application outlives every web view.
// Main thread only.
void attach_navigation_policy(WebKitWebView* webview, Application& application);

} // namespace zelvani::app
