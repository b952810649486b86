/*
 * Boxes a task for a one-shot GLib timeout, whose destroy notify frees it, run or removed.
 */
#include "support/main_loop_later_glib.h"

#include "support/run_on_main_glib.h"

namespace zelvani::support {

guint run_later(std::chrono::milliseconds delay, std::function<void()> task, int priority)
{
    assert_main_thread();
    // A negative delay becomes 0, since the cast would wrap: -1 ms would wait about 49 days.
    const auto ms = delay.count() > 0 ? static_cast<guint>(delay.count()) : 0U;
    return g_timeout_add_full(
        priority, ms,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(task)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

} // namespace zelvani::support
