/*
 * Routes page commands to the notification plugin and settles each handled call with its result or
 * error text.
 */
#include "notification/notification_bridge_plugin.h"

namespace zelvani::notification {

bridge::Plugin bridge_plugin(std::shared_ptr<NotificationPlugin> plugin, std::string page_script)
{
    // The captured `plugin` keeps the plugin alive as long as `dispatch` exists.
    return bridge::Plugin {
        .name = std::string(NotificationPlugin::plugin_name),
        .dispatch =
            [plugin](bridge::CommandCall& call) {
                auto reply = plugin->handle_page_command(call.command, call.body);
                // An unknown command leaves the resolver untouched.
                if (!reply)
                    return false;
                // Tests the inner expected for success, not the optional for presence.
                if (*reply)
                    call.resolver.resolve(**reply);
                else
                    call.resolver.reject(reply->error());
                return true;
            },
        .page_script = std::move(page_script),
    };
}

} // namespace zelvani::notification
