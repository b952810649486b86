#pragma once

#include "bridge/plugin_registry.h"
#include "notification/notification_plugin.h"

#include <memory>
#include <string>

namespace zelvani::notification {

// The notification plugin as the bridge sees it: its page commands, and
// `page_script` (the page's Notification) for every page.
bridge::Plugin bridge_plugin(std::shared_ptr<NotificationPlugin> plugin, std::string page_script);

} // namespace zelvani::notification
