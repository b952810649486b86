#include "app/plugins.h"

#include "bridge/command_args.h"
#include "url/url.h"

namespace zelvani::app {

bridge::Plugin notification_bridge_plugin(std::shared_ptr<notification::NotificationPlugin> plugin,
                                          std::string page_script)
{
    return bridge::Plugin {
        .name = std::string(notification::NotificationPlugin::plugin_name),
        .dispatch =
            [plugin](bridge::CommandCall& call) {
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

bridge::Plugin opener_bridge_plugin(std::string page_script, opener::SpawnDetached spawn)
{
    return bridge::Plugin {
        .name = "opener",
        .dispatch =
            [spawn = std::move(spawn)](bridge::CommandCall& call) {
                if (call.command != "open_url")
                    return false;
                const auto url = bridge::CommandArgs(call).string("url");
                if (!url) {
                    call.resolver.reject(url.error());
                    return true;
                }
                // Only what the desktop's default handlers are for: web pages,
                // mail and telephone; never files or custom application schemes.
                const auto target = url::Url::parse(*url);
                if (!target || !opener::is_default_handler_scheme(target->scheme())) {
                    call.resolver.reject("Not allowed to open url " + *url);
                    return true;
                }
                opener::open_with_default_handler(target->href(), spawn);
                call.resolver.resolve(nullptr);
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

} // namespace zelvani::app
