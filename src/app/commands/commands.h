#pragma once

#include "app/application.h"

namespace zelvani::app {

// The application's command table: the four commands pages may be granted.
// Called once, on the main thread, before the first page loads.
void install_commands(Application& application);

// Each command, installed by the table above.
void add_connect_command(Application& application);
void add_enable_notifications_command(Application& application);
void add_notify_command(Application& application);
void add_print_page_command(Application& application);

} // namespace zelvani::app
