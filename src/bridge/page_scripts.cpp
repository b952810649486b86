/*
 * Renders the bridge's page scripts from templates in two stages. `PageScripts::create` fills in
 * what does not depend on a label, passes rendered fragments on as raw values to the templates
 * that embed them, and keeps the finished texts as members. `injection_scripts` then renders the
 * metadata for one pair of labels and joins it with those texts in a fixed order.
 * `PluginPageScripts::render` sends its own small set of values through the same `render_in_order`
 * pass, without an invoke key. A template that fails to render ends the pass, and its error text
 * goes back to the caller.
 */
#include "bridge/page_scripts.h"

#include "bridge/limits.h"
#include "bridge/names.h"
#include "bridge/page_api/page_api_sources.h"
#include "bridge/script_template.h"
#include "bridge/scripts/page_script_sources.h"

#include <optional>
#include <span>
#include <vector>

namespace zelvani::bridge {

namespace {

using nlohmann::json;

constexpr std::string_view os_name = "linux";

// 7 is the length of "plugin:". The second test cuts out the plugin name after it, and the third
// demands that the rest is exactly "|fetch", so a command whose plugin name merely begins the same
// way does not compile.
static_assert(names::fetch_channel_data_command.starts_with("plugin:")
                  && names::fetch_channel_data_command.substr(7, names::channel_plugin.size()) == names::channel_plugin
                  && names::fetch_channel_data_command.substr(7 + names::channel_plugin.size()) == "|fetch",
              "the fetch command is the channel plugin's fetch");

// Identifiers pasted raw into scripts must be plain identifiers.
static_assert(is_script_identifier(names::page_api_variable) && is_script_identifier(names::opener_api_variable));

std::string_view protocol_scheme(LocalContentProtocol protocol)
{
    switch (protocol) {
    case LocalContentProtocol::Http:
        return "http";
    case LocalContentProtocol::Https:
        return "https";
    }
    // Reached only by a value that is none of the enumerators; a new enumerator without a case
    // would end up here too.
    return "http";
}

// `Off` gives an empty text, which is still a value: its placeholder is replaced by nothing.
// Leaving the value out instead would make `render_script` fail on that placeholder.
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

// The two raw values are names that must stand in the script as bare identifiers, which the
// assertion above guarantees; the others go in as escaped JSON. A new raw value needs the same
// kind of check.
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

// One script of the render pass. Its text goes into `into`, or else becomes
// the raw value of the placeholder `token` for the steps after it. Only a
// step that says so sees the invoke key.
struct RenderStep {
    enum class Key { Withheld, Given };

    std::string_view script;
    std::string_view token = {};
    // Not owned, and must outlive the pass. It is written only when its own step succeeds, so
    // after a failure the targets of earlier steps are filled and the later ones untouched.
    std::string* into = nullptr;
    Key key = Key::Withheld;
};

// Takes `values` by copy because the list grows: each step with a token appends its result, so a
// fragment must stand before the first step that embeds it, or that step fails for want of a
// value.
std::expected<void, std::string> render_in_order(std::vector<TemplateValue> values, std::span<const RenderStep> steps,
                                                 std::optional<TemplateValue> invoke_key = std::nullopt)
{
    // The key goes first, so the steps that may not see it take the rest.
    const std::size_t withheld = invoke_key ? 1 : 0;
    if (invoke_key)
        values.insert(values.begin(), std::move(*invoke_key));
    for (const RenderStep& step : steps) {
        // Made anew for each step, since the `push_back` below may reallocate `values` and leave
        // an older span dangling. With a key in slot 0, a withheld step starts at index 1 and a
        // given one at 0; without a key, both start at 0.
        const std::span<const TemplateValue> seen = std::span<const TemplateValue>(values).subspan(
            step.key == RenderStep::Key::Given ? 0 : withheld);
        auto rendered = render_script(step.script, seen);
        if (!rendered)
            return std::unexpected(rendered.error());
        // A result stored through `into` is not added to the values, so no later step can embed
        // it. That also keeps the transport text, which is rendered with the key, out of the other
        // scripts.
        if (step.into)
            *step.into = std::move(*rendered);
        else
            values.push_back(TemplateValue::raw(step.token, std::move(*rendered)));
    }
    return {};
}

} // namespace

std::expected<PageScripts, std::string> PageScripts::create(std::string_view invoke_key,
                                                            const PageScriptSettings& settings)
{
    std::vector<TemplateValue> values = common_values(settings);
    values.push_back(TemplateValue::raw("FREEZE_PROTOTYPE", std::string(freeze_step(settings.freeze_prototype))));
    PageScripts out;
    // Kept apart from `out` because their places in the global list depend on the settings. Both
    // are rendered even when the page API is off, so an error in either template makes `create`
    // fail in every configuration.
    std::string page_api;
    std::string opener_api;
    // In the order a step needs the ones before it: the parts of the init
    // bundle, and the fragments of the page API object, which share its
    // scope, come before the scripts that embed them.
    const RenderStep steps[] = {
        { .script = scripts::shell_marker, .into = &out.m_shell_marker },
        { .script = scripts::payload_encoder, .token = "PAYLOAD_ENCODER" },
        { .script = scripts::pattern, .token = "PATTERN_STEP" },
        { .script = scripts::dispatcher, .token = "DISPATCHER" },
        { .script = scripts::callback_core, .token = "CALLBACK_CORE" },
        { .script = scripts::event_registry, .token = "EVENT_REGISTRY" },
        { .script = page_api::page_api_core, .token = "PAGE_API_CORE" },
        { .script = page_api::page_api_dpi, .token = "PAGE_API_DPI" },
        { .script = page_api::page_api_namespaces, .token = "PAGE_API_NAMESPACES" },
        { .script = page_api::page_api_mocks, .token = "PAGE_API_MOCKS" },
        { .script = scripts::transport, .into = &out.m_transport, .key = RenderStep::Key::Given },
        { .script = scripts::init_bundle, .into = &out.m_init_bundle },
        { .script = page_api::page_api, .into = &page_api },
        { .script = page_api::opener_api, .into = &opener_api },
    };
    if (auto rendered = render_in_order(std::move(values), steps, TemplateValue::json("INVOKE_KEY", invoke_key));
        !rendered)
        return std::unexpected(rendered.error());

    // With one namespace in the settings, `On` gives the list object, namespace, opener; `Off`
    // drops the rendered object and gives namespace, opener.
    switch (settings.page_api) {
    case PageApiGlobal::On:
        out.m_global_api.push_back(std::move(page_api));
        break;
    case PageApiGlobal::Off:
        break;
    }
    // Without the page API object these do nothing, but they still run, so a
    // page finds their globals in every configuration.
    out.m_global_api.insert(out.m_global_api.end(), settings.page_api_namespaces.begin(),
                            settings.page_api_namespaces.end());
    out.m_global_api.push_back(std::move(opener_api));
    // The labels are the only values left; check the template now so that
    // building the list later can fail only on them.
    if (auto metadata = out.injection_scripts("main", "main"); !metadata)
        return std::unexpected(metadata.error());
    return out;
}

// Builds a new list on each call and leaves the object unchanged. The five fixed scripts come
// first: with two plugin scripts, the page API on and one namespace, the list has 5 + 2 + 3 = 10
// entries. The labels go in as JSON, so quotes in a label cannot end the literal.
std::expected<std::vector<std::string>, std::string> PageScripts::injection_scripts(
    std::string_view window_label, std::string_view webview_label, std::span<const std::string> plugin_scripts) const
{
    const TemplateValue values[] = {
        TemplateValue::json("BRIDGE_OBJECT", names::bridge_object),
        TemplateValue::json("WINDOW_LABEL", window_label),
        TemplateValue::json("WEBVIEW_LABEL", webview_label),
    };
    auto metadata = render_script(scripts::metadata, values);
    if (!metadata)
        return std::unexpected(metadata.error());

    std::vector<std::string> list {
        std::string(scripts::ipc_forwarder), m_shell_marker, m_transport, std::move(*metadata), m_init_bundle,
    };
    // The function around each script keeps its `var` and function declarations out of the page's
    // global scope, where those of two plugins could collide, and allows a `return` at its top
    // level.
    for (const auto& script : plugin_scripts)
        list.push_back("(function () { " + script + " })();");
    // Copied, not moved, because the stored texts are needed again for the next call.
    list.insert(list.end(), m_global_api.begin(), m_global_api.end());
    return list;
}

// No invoke key is passed, so a template here that asked for one would fail to render. The texts
// come back bare; `injection_scripts` adds the function around them.
std::expected<PluginPageScripts, std::string> PluginPageScripts::render()
{
    PluginPageScripts out;
    const RenderStep steps[] = {
        { .script = scripts::path_separators, .into = &out.path_separators },
        { .script = scripts::event_internals, .into = &out.event_internals },
        { .script = scripts::drag_region, .into = &out.drag_region },
    };
    auto rendered = render_in_order(
        {
            TemplateValue::json("BRIDGE_OBJECT", names::bridge_object),
            TemplateValue::json("PATH_SEPARATOR", "/"),
            TemplateValue::json("PATH_DELIMITER", ":"),
            TemplateValue::json("EVENT_PLUGIN_INTERNALS", names::event_plugin_internals),
            TemplateValue::json("DRAG_REGION_ATTRIBUTE", names::drag_region_attribute),
        },
        steps);
    if (!rendered)
        return std::unexpected(rendered.error());
    return out;
}

} // namespace zelvani::bridge
