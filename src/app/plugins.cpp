#include "app/plugins.h"

#include "bridge/command_args.h"
#include "opener/system_opener.h"
#include "url/url.h"

namespace zelvani::app {

bridge::Plugin notification_bridge_plugin(std::shared_ptr<notification::NotificationPlugin> plugin)
{
    return bridge::Plugin {
        .name = std::string(notification::NotificationPlugin::kName),
        .dispatch = [plugin](bridge::CommandCall& call) {
            auto reply = plugin->handle_page_command(call.command, call.body);
            if (!reply)
                return false;
            if (*reply)
                call.resolver.resolve(**reply);
            else
                call.resolver.reject(reply->error());
            return true;
        },
        .page_script = std::nullopt,
    };
}

bridge::Plugin opener_bridge_plugin()
{
    return bridge::Plugin {
        .name = "opener",
        .dispatch = [](bridge::CommandCall& call) {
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
            opener::open_with_default_handler(target->href(), opener::spawn_detached);
            call.resolver.resolve(nullptr);
            return true;
        },
        .page_script = std::nullopt,
    };
}

} // namespace zelvani::app
