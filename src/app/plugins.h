#pragma once

#include "bridge/plugin_registry.h"
#include "notification/notification_plugin.h"

#include <memory>

namespace zelvani::app {

// The application's plugins as the bridge sees them, in the order they are
// registered (which is also the order of their page scripts).
bridge::Plugin notification_bridge_plugin(std::shared_ptr<notification::NotificationPlugin> plugin);
bridge::Plugin opener_bridge_plugin();

} // namespace zelvani::app
