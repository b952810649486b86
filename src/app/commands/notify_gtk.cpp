#include "app/commands/commands.h"
#include "bridge/command_args.h"
#include "config/window_settings.h"
#include "notification/notify_request.h"
#include "support/run_on_main_glib.h"
#include "windows/window_state_gtk.h"

namespace zelvani::app {

void add_notify_command(Application& application)
{
    application.bridge().commands().add("notify", [&application](bridge::CommandCall call) {
        support::assert_main_thread();
        const bridge::CommandArgs args(call);
        // Views into the call's body, which lives as long as this handler:
        // the body may be megabytes, and only its first characters are shown.
        auto title = args.text("title");
        if (!title) {
            call.resolver.reject(title.error());
            return;
        }
        auto body = args.text("body");
        if (!body) {
            call.resolver.reject(body.error());
            return;
        }

        // While the user is looking at the window the web app is enough.
        if (auto window = application.windows().find(config::MainWindowSettings::label);
            window && windows::user_is_looking(windows::window_state_queries(window->window))) {
            call.resolver.resolve(nullptr);
            return;
        }

        auto& plugin = application.notifications();
        auto shown = plugin.show(notification::notify_request_record(plugin.create(), *title, *body));
        if (shown)
            call.resolver.resolve(nullptr);
        else
            call.resolver.reject(shown.error());
    });
}

} // namespace zelvani::app
