/*
 * Keeps the bridge's plugins in one vector and routes a command call to the plugin of the given
 * name. One mutex guards the vector in every method, and the listing methods return copies, so
 * callers never hold references into it.
 */
#include "bridge/plugin_registry.h"

#include <algorithm>

namespace zelvani::bridge {

void PluginRegistry::add(Plugin plugin)
{
    std::lock_guard lock(m_mutex);
    // This compares against plugin.name, so it must come before the move below empties it.
    std::erase_if(m_plugins, [&](const Plugin& p) { return p.name == plugin.name; });
    m_plugins.push_back(std::move(plugin));
}

PluginDispatch PluginRegistry::dispatch(std::string_view name, CommandCall& call) const
{
    std::lock_guard lock(m_mutex);
    const auto found = std::ranges::find(m_plugins, name, &Plugin::name);
    if (found == m_plugins.end())
        return PluginDispatch::NoSuchPlugin;
    // A dispatcher's false becomes NotHandled, which tells an unknown command apart from an
    // unknown plugin.
    return found->dispatch(call) ? PluginDispatch::Handled : PluginDispatch::NotHandled;
}

std::vector<std::string> PluginRegistry::names() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& plugin : m_plugins)
        out.push_back(plugin.name);
    return out;
}

std::vector<std::string> PluginRegistry::page_scripts() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& plugin : m_plugins) {
        if (plugin.page_script)
            out.push_back(*plugin.page_script);
    }
    return out;
}

} // namespace zelvani::bridge
