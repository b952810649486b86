#include "app/commands/commands.h"

namespace zelvani::app {

void add_enable_notifications_command(Application& application)
{
    application.bridge().commands().add("enable_notifications", [&application](bridge::CommandCall call) {
        // Notifications are always on for the web app; the desktop decides
        // whether and how it shows them.
        if (!application.tasks().spawn([resolver = call.resolver] { resolver.resolve(true); }))
            call.resolver.reject("failed to start the command");
    });
}

} // namespace zelvani::app
