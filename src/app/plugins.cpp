/*
 * Builds bridge plugins: one passes page commands on to the notification plugin, while the other
 * two handle no command and differ in whether they bring a page script.
 */
#include "app/plugins.h"

namespace zelvani::app {

bridge::Plugin notification_bridge_plugin(std::shared_ptr<notification::NotificationPlugin> plugin,
                                          std::string page_script)
{
    return bridge::Plugin {
        .name = std::string(notification::NotificationPlugin::plugin_name),
        .dispatch =
            [plugin](bridge::CommandCall& call) {
                // An empty reply leaves the resolver untouched and returns false. Otherwise the
                // reply holds a value or an error: the first star opens the optional, the second
                // takes the value, and the call is settled before true is returned.
                auto reply = plugin->handle_page_command(call.command, call.body);
                if (!reply)
                    return false;
                if (*reply)
                    call.resolver.resolve(**reply);
                else
                    call.resolver.reject(reply->error());
                return true;
            },
        .page_script = std::move(page_script),
    };
}

bridge::Plugin page_script_plugin(std::string name, std::string page_script)
{
    return bridge::Plugin {
        .name = std::move(name),
        .dispatch = [](bridge::CommandCall&) { return false; },
        .page_script = std::move(page_script),
    };
}

bridge::Plugin command_free_plugin(std::string name)
{
    return bridge::Plugin {
        .name = std::move(name),
        .dispatch = [](bridge::CommandCall&) { return false; },
        .page_script = std::nullopt,
    };
}

} // namespace zelvani::app
