#include "app/commands/commands.h"

namespace zelvani::app {

void install_commands(Application& application)
{
    add_connect_command(application);
    add_enable_notifications_command(application);
    add_notify_command(application);
    add_print_page_command(application);
}

} // namespace zelvani::app
