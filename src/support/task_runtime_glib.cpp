#include "support/task_runtime_glib.h"

#include <glib.h>

#include <cstdio>
#include <exception>
#include <memory>

namespace zelvani::support {

namespace {

void run_task(gpointer data, gpointer)
{
    std::unique_ptr<std::function<void()>> task(static_cast<std::function<void()>*>(data));
    try {
        (*task)();
    } catch (const std::exception& error) {
        // A task answers its caller itself; an escaped exception is a bug,
        // but it must not take the whole program down with it.
        std::fprintf(stderr, "zelvani: a background task failed: %s\n", error.what());
    }
}

} // namespace

TaskRuntime::TaskRuntime(int threads)
    : m_pool(g_thread_pool_new_full(
        run_task, nullptr, [](gpointer data) { delete static_cast<std::function<void()>*>(data); }, threads, FALSE,
        nullptr))
{
}

TaskRuntime::~TaskRuntime()
{
    // Queued tasks are dropped and running ones are not waited for; a task
    // still running must not use what its owner has destroyed.
    g_thread_pool_free(m_pool, TRUE, FALSE);
}

bool TaskRuntime::spawn(std::function<void()> task)
{
    auto* boxed = new std::function<void()>(std::move(task));
    if (!g_thread_pool_push(m_pool, boxed, nullptr)) {
        delete boxed;
        return false;
    }
    return true;
}

} // namespace zelvani::support
