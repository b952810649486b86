#pragma once

#include "bridge/plugin_registry.h"
#include "notification/notification_plugin.h"
#include "opener/system_opener.h"

#include <memory>
#include <string>

namespace zelvani::app {

// The application's plugins as the bridge sees them, in the order they are
// registered (which is also the order of their page scripts).
bridge::Plugin notification_bridge_plugin(std::shared_ptr<notification::NotificationPlugin> plugin,
                                          std::string page_script);
bridge::Plugin opener_bridge_plugin(std::string page_script, opener::SpawnDetached spawn);

// A built-in plugin that only brings a page script: it handles no command,
// so a call that were ever granted would be answered "not found".
bridge::Plugin page_script_plugin(std::string name, std::string page_script);

} // namespace zelvani::app
