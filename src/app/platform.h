#pragma once

#include "notification/desktop_bus.h"
#include "support/task_runner.h"

#include <memory>

namespace zelvani::app {

// What the application needs from the desktop, handed in whole so this layer
// names no toolkit; the shell builds it over GLib (`desktop_platform()`,
// platform_glib.h). Every member must be set.
struct Platform {
    // Runs the asynchronous commands.
    std::unique_ptr<support::TaskRunner> tasks;
    // Delivers notifications.
    notification::DesktopBus desktop_bus;
};

} // namespace zelvani::app
