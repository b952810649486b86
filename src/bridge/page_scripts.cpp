/*
 * Renders the page scripts from compiled-in templates and puts them in the order of injection.
 * Rendering goes in stages: self-contained scripts first, then the larger ones that take those
 * results as values, so the order of the steps in create matters. The finished texts stay in the
 * object, and injection_scripts adds the labels and the plugin scripts for each list it builds.
 * The plugins' own scripts are rendered separately from a small set of fixed values.
 */
#include "bridge/page_scripts.h"

#include "bridge/limits.h"
#include "bridge/names.h"
#include "bridge/script_template.h"
#include "bridge/scripts/page_script_sources.h"
#include "support/ascii.h"

#include <array>

namespace zelvani::bridge {

namespace {

using nlohmann::json;

constexpr std::string_view os_name = "linux";

// The 7 is the length of "plugin:". The plugin name is written out in both constants, so changing
// just one of them stops the build here.
static_assert(names::fetch_channel_data_command.starts_with("plugin:")
                  && names::fetch_channel_data_command.substr(7, names::channel_plugin.size()) == names::channel_plugin
                  && names::fetch_channel_data_command.substr(7 + names::channel_plugin.size()) == "|fetch",
              "the fetch command is the channel plugin's fetch");

// Identifiers pasted raw into scripts must be plain identifiers.
constexpr bool is_identifier(std::string_view name)
{
    // A leading digit is refused because JavaScript identifiers cannot start with one, though
    // digits may follow.
    if (name.empty() || support::is_ascii_digit(name[0]))
        return false;
    for (char c : name) {
        if (!(support::is_ascii_alphanumeric(c) || c == '_' || c == '$'))
            return false;
    }
    return true;
}
// These are the three names that common_values passes as raw text; a name added there as raw
// belongs in this check too.
static_assert(is_identifier(names::page_api_variable) && is_identifier(names::notification_api_variable)
              && is_identifier(names::opener_api_variable));

std::string_view protocol_scheme(LocalContentProtocol protocol)
{
    switch (protocol) {
    case LocalContentProtocol::Http:
        return "http";
    case LocalContentProtocol::Https:
        return "https";
    }
    // Reached only for a value outside the enumeration. The switch has no default, so compilers
    // can warn when a new enumerator is not handled.
    return "http";
}

// Off gives empty text, not a missing value, so the placeholder is still filled and the template
// renders.
std::string_view freeze_step(FreezePrototype freeze)
{
    switch (freeze) {
    case FreezePrototype::Off:
        return {};
    case FreezePrototype::On:
        return scripts::freeze_prototype;
    }
    return {};
}

// Values used by more than one stage of create. The json form writes a value as a literal, quoted
// if it is a string; the raw form pastes the text as it is and so suits only identifiers and
// finished script text.
std::vector<TemplateValue> common_values(const PageScriptSettings& settings)
{
    return {
        TemplateValue::json("BRIDGE_OBJECT", names::bridge_object),
        TemplateValue::json("SHELL_MARKER", names::shell_marker),
        TemplateValue::json("PAGE_API_OBJECT", names::page_api_object),
        TemplateValue::raw("PAGE_API_VARIABLE", std::string(names::page_api_variable)),
        TemplateValue::json("PATTERN_PROPERTY", names::pattern_property),
        TemplateValue::json("PATTERN_RECORD", json { { "pattern", "brownfield" } }),
        TemplateValue::json("TO_IPC_KEY", names::to_ipc_key),
        TemplateValue::json("OS_NAME", os_name),
        TemplateValue::json("PROTOCOL_SCHEME", protocol_scheme(settings.protocol)),
        TemplateValue::json("FETCH_CHANNEL_DATA_COMMAND", names::fetch_channel_data_command),
        TemplateValue::json("CHANNEL_PREFIX", names::channel_argument_prefix),
        TemplateValue::json("MAX_PENDING_CALLS", limits::max_pending_calls),
        TemplateValue::json("EVENT_PLUGIN_INTERNALS", names::event_plugin_internals),
        TemplateValue::raw("NOTIFICATION_API_VARIABLE", std::string(names::notification_api_variable)),
        TemplateValue::raw("OPENER_API_VARIABLE", std::string(names::opener_api_variable)),
        TemplateValue::json("NAMES",
                            json {
                                { "bridgeObject", names::bridge_object },
                                { "callbackHeader", names::callback_header },
                                { "errorHeader", names::error_header },
                                { "invokeKeyHeader", names::invoke_key_header },
                                { "responseStatusHeader", names::response_status_header },
                                { "invokeKeyField", names::invoke_key_field },
                            }),
    };
}

} // namespace

std::expected<PageScripts, std::string> PageScripts::create(std::string_view invoke_key,
                                                            const PageScriptSettings& settings)
{
    std::vector<TemplateValue> values = common_values(settings);
    PageScripts out;

    // Holds `values` by reference, so it sees everything added after this point, which its calls
    // near the end depend on. It reports only success or failure; the render error's own text is
    // dropped.
    auto render = [&](std::string_view script, std::string& into) -> bool {
        auto rendered = render_script(script, values);
        if (!rendered)
            return false;
        into = std::move(*rendered);
        return true;
    };
    std::string encoder;
    std::string pattern;
    std::string dispatcher;
    std::string callback_core;
    std::string event_registry;
    std::string notification_api;
    std::string opener_api;
    // `values` does not change during this loop, so none of these eight scripts can use another's
    // result and their order is free. The pointers lead to the locals above and to one member of
    // `out`, which must all outlive the loop.
    for (auto [script, into] : std::array<std::pair<std::string_view, std::string*>, 8> { {
             { scripts::shell_marker, &out.m_shell_marker },
             { scripts::payload_encoder, &encoder },
             { scripts::pattern, &pattern },
             { scripts::dispatcher, &dispatcher },
             { scripts::callback_core, &callback_core },
             { scripts::event_registry, &event_registry },
             { scripts::notification_api, &notification_api },
             { scripts::opener_api, &opener_api },
         } }) {
        auto rendered = render_script(script, values);
        if (!rendered)
            return std::unexpected(rendered.error());
        *into = std::move(*rendered);
    }

    // Added only after the loop above, so the scripts rendered there cannot contain the key.
    values.push_back(TemplateValue::json("INVOKE_KEY", invoke_key));
    // From here on the locals are moved into `values` and must not be read again. The notification
    // and opener texts are not among them, because they become scripts of their own further down.
    values.push_back(TemplateValue::raw("PAYLOAD_ENCODER", std::move(encoder)));
    values.push_back(TemplateValue::raw("FREEZE_PROTOTYPE", std::string(freeze_step(settings.freeze_prototype))));
    values.push_back(TemplateValue::raw("PATTERN_STEP", std::move(pattern)));
    values.push_back(TemplateValue::raw("DISPATCHER", std::move(dispatcher)));
    values.push_back(TemplateValue::raw("CALLBACK_CORE", std::move(callback_core)));
    values.push_back(TemplateValue::raw("EVENT_REGISTRY", std::move(event_registry)));
    // The page API object is one script made of fragments that share its
    // scope; each fragment is rendered first, so their values are filled in.
    for (auto [token, fragment] : std::array<std::pair<std::string_view, std::string_view>, 4> { {
             { "PAGE_API_CORE", scripts::page_api_core },
             { "PAGE_API_DPI", scripts::page_api_dpi },
             { "PAGE_API_NAMESPACES", scripts::page_api_namespaces },
             { "PAGE_API_MOCKS", scripts::page_api_mocks },
         } }) {
        auto rendered = render_script(fragment, values);
        if (!rendered)
            return std::unexpected(rendered.error());
        // Each result joins `values` at once, so a fragment can use the ones before it but not the
        // ones after it. The page API script is rendered after the loop and can use all four.
        values.push_back(TemplateValue::raw(token, std::move(*rendered)));
    }
    std::string page_api;
    // The page API goes into a local because the setting below decides whether it is kept. It is
    // rendered even when it is off, so a broken template fails in both configurations.
    if (!render(scripts::transport, out.m_transport) || !render(scripts::init_bundle, out.m_init_bundle)
        || !render(scripts::page_api, page_api))
        return std::unexpected("a page script has a placeholder without a value");
    switch (settings.page_api) {
    case PageApiGlobal::On:
        // Must be added before the notification and opener scripts, since the list keeps this
        // order and those two need the object.
        out.m_global_api.push_back(std::move(page_api));
        break;
    case PageApiGlobal::Off:
        break;
    }
    // Without the page API object these two do nothing, but they still run,
    // so a page finds their globals in every configuration.
    out.m_global_api.push_back(std::move(notification_api));
    out.m_global_api.push_back(std::move(opener_api));
    // The labels are the only values left; check the template now so that
    // building the list later can fail only on them.
    if (auto metadata = out.injection_scripts("main", "main"); !metadata)
        return std::unexpected(metadata.error());
    return out;
}

// Changes nothing in the object, so one instance can build lists for several webviews with
// different labels. Only the metadata is rendered here; the other scripts are copied.
std::expected<std::vector<std::string>, std::string> PageScripts::injection_scripts(
    std::string_view window_label, std::string_view webview_label, std::span<const std::string> plugin_scripts) const
{
    // The metadata template can use only these three values; a placeholder for any other would
    // already make create fail in its trial call.
    const TemplateValue values[] = {
        TemplateValue::json("BRIDGE_OBJECT", names::bridge_object),
        TemplateValue::json("WINDOW_LABEL", window_label),
        TemplateValue::json("WEBVIEW_LABEL", webview_label),
    };
    auto metadata = render_script(scripts::metadata, values);
    if (!metadata)
        return std::unexpected(metadata.error());

    // The forwarder is inserted as it stands, without rendering, so it cannot contain
    // placeholders.
    std::vector<std::string> list {
        std::string(scripts::ipc_forwarder), m_shell_marker, m_transport, std::move(*metadata), m_init_bundle,
    };
    // The function keeps a plugin's top-level declarations out of the page's globals and apart
    // from those of other plugins. The closing text follows on the same line, so a script must not
    // end in a line comment without a newline.
    for (const auto& script : plugin_scripts)
        list.push_back("(function () { " + script + " })();");
    list.insert(list.end(), m_global_api.begin(), m_global_api.end());
    return list;
}

// Takes neither settings nor the invoke key, so each call gives the same texts. They are returned
// unwrapped; injection_scripts adds the function around them when they are passed to it.
std::expected<PluginPageScripts, std::string> PluginPageScripts::render()
{
    const TemplateValue values[] = {
        TemplateValue::json("BRIDGE_OBJECT", names::bridge_object),
        TemplateValue::json("PATH_SEPARATOR", "/"),
        TemplateValue::json("PATH_DELIMITER", ":"),
        TemplateValue::json("EVENT_PLUGIN_INTERNALS", names::event_plugin_internals),
        TemplateValue::json("DRAG_REGION_ATTRIBUTE", names::drag_region_attribute),
        // A bare word: the shim tests it as a boolean.
        TemplateValue::raw("NOTIFICATION_MOBILE_PLATFORM", "false"),
    };
    PluginPageScripts out;
    // The first template that fails ends the loop, and the texts already rendered are discarded
    // with `out`, so a caller gets all four or an error.
    for (auto [script, into] : std::array<std::pair<std::string_view, std::string*>, 4> { {
             { scripts::notification_shim, &out.notification_shim },
             { scripts::path_separators, &out.path_separators },
             { scripts::event_internals, &out.event_internals },
             { scripts::drag_region, &out.drag_region },
         } }) {
        auto rendered = render_script(script, values);
        if (!rendered)
            return std::unexpected(rendered.error());
        *into = std::move(*rendered);
    }
    return out;
}

} // namespace zelvani::bridge
