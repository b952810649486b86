#pragma once

#include "bridge/plugin_registry.h"

#include <string>

namespace zelvani::app {

// The built-in plugins as the bridge sees them (the notification plugin's
// adapter is `notification/notification_bridge_plugin.h`).

// A plugin that only brings a page script: it handles no command, so a call
// that were ever granted would be answered "not found".
bridge::Plugin page_script_plugin(std::string name, std::string page_script);

// A plugin that handles no command and brings no script. The opener plugin
// is one: the desktop handler is launched only by the navigation hook,
// through the window's launch limit, and links that ask for a new window
// reach that hook through the engine, so no page script intercepts them.
bridge::Plugin command_free_plugin(std::string name);

} // namespace zelvani::app
