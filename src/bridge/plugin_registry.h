#pragma once

#include "bridge/command_call.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvani::bridge {

// A plugin as the bridge sees it: a name, a dispatcher and, for some, a
// script every page gets. The dispatcher returns false when it has no such
// command, and then must not have answered the call.
struct Plugin {
    std::string name;
    std::function<bool(CommandCall&)> dispatch;
    std::optional<std::string> page_script;
};

enum class PluginDispatch { Handled, NotHandled, NoSuchPlugin };

// The plugins in registration order (which is also the order of their page
// scripts). Thread-safe; the lock is held while a plugin's dispatcher is
// entered, so a dispatcher must start long work elsewhere and must not call
// back into the registry.
class PluginRegistry {
public:
    // A name already present is removed first, so the new plugin goes last.
    void add(Plugin plugin);
    PluginDispatch dispatch(std::string_view name, CommandCall& call) const;
    std::vector<std::string> names() const;
    // Page scripts of the plugins that have one, in registry order.
    std::vector<std::string> page_scripts() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Plugin> m_plugins;
};

} // namespace zelvani::bridge
