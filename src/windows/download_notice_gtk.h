#pragma once

#include "notification/notification_plugin.h"
#include "windows/window_registry.h"

#include <webkit2/webkit2.h>

#include <string>

namespace zelvani::windows {

// Tells the user of a saved download with one desktop notification, through
// the same delivery as the web app's, when the window it was started in is
// not in front of them (unfocused, minimised or hidden); the bar is enough
// while they look. `webview` may be null, for window `main`. Main thread only.
void notify_saved_download(const WindowRegistry& registry, notification::NotificationPlugin& notifications,
                           WebKitWebView* webview, const std::string& name);

} // namespace zelvani::windows
