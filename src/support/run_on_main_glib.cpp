#include "support/run_on_main_glib.h"

#include <glib.h>

#include <atomic>
#include <thread>

namespace zelvani::support {

namespace {

// The process-wide facts this module keeps: which thread runs the toolkit,
// written once at start-up before any other thread exists, and whether its
// event loop still takes work, cleared once when the loop has ended.
std::atomic<std::thread::id> g_main_thread {};
std::atomic<bool> g_main_takes_work { true };

} // namespace

bool run_on_main(std::function<void()> task)
{
    if (!g_main_takes_work.load())
        return false;
    GMainContext* context = g_main_context_default();
    auto* boxed = new std::function<void()>(std::move(task));
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    const guint id = g_source_attach(source, context);
    g_source_unref(source);
    return id != 0;
}

bool run_on_main_now_or_later(std::function<void()> task)
{
    if (!is_main_thread())
        return run_on_main(std::move(task));
    task();
    return true;
}

void stop_main_work()
{
    g_main_takes_work.store(false);
}

void mark_main_thread()
{
    g_main_thread.store(std::this_thread::get_id());
}

bool is_main_thread()
{
    return g_main_thread.load() == std::this_thread::get_id();
}

void assert_main_thread()
{
    if (!is_main_thread())
        g_error("a toolkit object was touched off the main thread");
}

} // namespace zelvani::support
