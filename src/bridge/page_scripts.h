#pragma once

#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvani::bridge {

enum class FreezePrototype { Off, On };
enum class PageApiGlobal { Off, On };
// The scheme local content would use where the engine serves custom
// schemes as http(s) hosts; Linux uses the custom scheme itself.
enum class LocalContentProtocol { Http, Https };

struct PageScriptSettings {
    FreezePrototype freeze_prototype = FreezePrototype::Off;
    PageApiGlobal page_api = PageApiGlobal::On;
    LocalContentProtocol protocol = LocalContentProtocol::Http;
    // Namespaces other folders add to the page API object (the notification
    // one), already rendered: top-level scripts run after the object and
    // before its opener namespace.
    std::vector<std::string> page_api_namespaces = {};
};

// The scripts every top-level document gets before its own, rendered from
// the compiled-in templates. Everything except the labels is rendered once,
// here, the transport script with the invoke key among it; the key lives in
// this object and nowhere else on the shell side.
class PageScripts {
public:
    static std::expected<PageScripts, std::string> create(std::string_view invoke_key,
                                                          const PageScriptSettings& settings);

    // The injection list in order: the ipc forwarder, the shell marker, the
    // transport, the metadata with these labels, the init bundle, each
    // plugin page script (wrapped in its own function), then the global API
    // scripts (the page API object, unless it is off, and the namespaces of
    // the settings and the opener namespace, which need it). Each entry is
    // for the main frame only, at document start.
    std::expected<std::vector<std::string>, std::string> injection_scripts(
        std::string_view window_label, std::string_view webview_label,
        std::span<const std::string> plugin_scripts = {}) const;

private:
    PageScripts() = default;

    std::string m_shell_marker;
    std::string m_transport;
    std::string m_init_bundle;
    std::vector<std::string> m_global_api;
};

// The page scripts the shell's own plugins of this folder bring, rendered
// with their fixed values; each plugin registers its own (the notification
// plugin's comes from `notification/`). They run as function bodies (see
// `injection_scripts`), in the order the plugins were registered.
struct PluginPageScripts {
    static std::expected<PluginPageScripts, std::string> render();

    std::string path_separators; // the bridge object's plugins.path
    std::string event_internals; // how the page API drops an event listener
    std::string drag_region;     // marked elements move the window
};

} // namespace zelvani::bridge
