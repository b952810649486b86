#include "notification/notification_page_scripts.h"

#include "bridge/names.h"
#include "bridge/script_template.h"
#include "notification/scripts/notification_script_sources.h"

namespace zelvani::notification {

// Pasted raw into the namespace script, so it must be a plain identifier.
static_assert(bridge::is_script_identifier(bridge::names::notification_api_variable));

std::expected<NotificationPageScripts, std::string> NotificationPageScripts::render()
{
    using bridge::TemplateValue;
    namespace names = bridge::names;
    const TemplateValue values[] = {
        TemplateValue::json("BRIDGE_OBJECT", names::bridge_object),
        TemplateValue::json("PAGE_API_OBJECT", names::page_api_object),
        TemplateValue::raw("NOTIFICATION_API_VARIABLE", std::string(names::notification_api_variable)),
        // A bare word: the shim tests it as a boolean.
        TemplateValue::raw("NOTIFICATION_MOBILE_PLATFORM", "false"),
    };
    auto shim = bridge::render_script(scripts::notification_shim, values);
    if (!shim)
        return std::unexpected(shim.error());
    auto page_api_namespace = bridge::render_script(scripts::notification_api, values);
    if (!page_api_namespace)
        return std::unexpected(page_api_namespace.error());
    return NotificationPageScripts { .shim = std::move(*shim), .page_api_namespace = std::move(*page_api_namespace) };
}

} // namespace zelvani::notification
