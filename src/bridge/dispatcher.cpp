#include "bridge/dispatcher.h"

#include "bridge/channel_fetch.h"
#include "bridge/invoke_key.h"
#include "bridge/names.h"

#include <cstdio>
#include <exception>

namespace zelvani::bridge {

namespace {

constexpr std::string_view plugin_prefix = "plugin:";

struct SplitCommand {
    std::string_view plugin;  // empty for an application command
    std::string_view command; // the plugin's command, or the whole name
};

SplitCommand split_command(std::string_view full)
{
    if (!full.starts_with(plugin_prefix))
        return { {}, full };
    const std::string_view rest = full.substr(plugin_prefix.size());
    const std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos)
        return { rest, {} };
    const std::string_view after = rest.substr(bar + 1);
    return { rest.substr(0, bar), after.substr(0, after.find('|')) };
}

std::string not_allowed(std::string_view command)
{
    return "Command " + std::string(command) + " not allowed by ACL";
}

} // namespace

void write_to_stderr(std::string_view line)
{
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void Dispatcher::dispatch(InvokeRequest request, const CallSite& site, Resolver resolver) const
{
    // No answer of any kind to a wrong key: a page without it learns nothing.
    if (!accepts_key(request.invoke_key))
        return;
    const config::CallOrigin origin = classify_call_origin(request.origin, m_parts.content_schemes);
    // Commands are arbitrary code; whatever they throw becomes the call's
    // answer instead of unwinding into the web engine.
    try {
        route(request, site, origin, resolver);
    } catch (const std::exception& error) {
        resolver.reject("Command " + request.command + " failed: " + error.what());
    } catch (...) {
        resolver.reject("Command " + request.command + " failed");
    }
}

bool Dispatcher::accepts_key(std::string_view invoke_key) const
{
    if (keys_equal(m_parts.invoke_key, invoke_key))
        return true;
    if (auto line = m_parts.key_mismatches->record(names::invoke_key_field, invoke_key))
        m_parts.diagnostics(*line);
    return false;
}

void Dispatcher::route(InvokeRequest& request, const CallSite& site, const config::CallOrigin& origin,
                       const Resolver& resolver) const
{
    // Fetching parked data needs no grant of its own: all it can return is
    // a reply that a granted command already produced, and the caller has
    // just shown the invoke key.
    if (request.command == names::fetch_channel_data_command) {
        fetch_channel_data(request.headers, m_parts.channel_data, resolver);
        return;
    }
    if (auto allowed = m_parts.authority(request.command, site.window_label, site.webview_label, origin); !allowed) {
        resolver.reject(not_allowed(request.command));
        return;
    }

    const SplitCommand split = split_command(request.command);
    CommandCall call {
        .command = std::string(split.command),
        .body = std::move(request.body),
        .headers = std::move(request.headers),
        .window_label = site.window_label,
        .webview_label = site.webview_label,
        .origin = origin,
        .resolver = resolver,
    };
    if (request.command.starts_with(plugin_prefix)) {
        if (split.plugin == names::channel_plugin) {
            resolver.reject("Command " + call.command + " not found");
            return;
        }
        switch (m_parts.plugins.dispatch(split.plugin, call)) {
        case PluginDispatch::Handled:
            return;
        case PluginDispatch::NotHandled:
            resolver.reject("Command " + std::string(split.command) + " not found");
            return;
        case PluginDispatch::NoSuchPlugin:
            resolver.reject("plugin " + std::string(split.plugin) + " not found");
            return;
        }
        return;
    }
    if (!m_parts.commands.dispatch(call))
        resolver.reject("Command " + request.command + " not found");
}

} // namespace zelvani::bridge
