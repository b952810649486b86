#include "app/commands/commands.h"

namespace zelvani::app {

void add_enable_notifications_command(Application& application)
{
    // Notifications are always on for the web app; the desktop decides
    // whether and how it shows them. Nothing to wait for, so the answer is
    // given where the call arrives.
    application.bridge().commands().add("enable_notifications",
                                        [](bridge::CommandCall call) { call.resolver.resolve(true); });
}

} // namespace zelvani::app
