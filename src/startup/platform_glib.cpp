/*
 * Fills in a new task runtime and the desktop bus by name; any member not named keeps its default.
 */
#include "startup/platform_glib.h"

#include "notification/desktop_bus_gio.h"
#include "support/task_runtime_glib.h"

namespace zelvani::startup {

app::Platform desktop_platform()
{
    return app::Platform {
        .tasks = std::make_unique<support::TaskRuntime>(),
        .desktop_bus = notification::session_desktop_bus(),
    };
}

} // namespace zelvani::startup
