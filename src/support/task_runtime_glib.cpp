#include "support/task_runtime_glib.h"

#include <glib.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>

namespace zelvani::support {

namespace {

// One queued task, run by whichever claims it first: a worker, which runs
// it, or `spawn`, which takes it back. GLib keeps a task queued even when it
// reports that no thread could be started for it, and may then never run it.
struct QueuedTask {
    explicit QueuedTask(std::function<void()> task) : run(std::move(task)) {}
    std::function<void()> run;
    std::atomic_flag claimed;
};

using QueuedItem = std::shared_ptr<QueuedTask>;

void run_task(gpointer data, gpointer)
{
    const std::unique_ptr<QueuedItem> item(static_cast<QueuedItem*>(data));
    QueuedTask& task = **item;
    if (task.claimed.test_and_set())
        return; // taken back by `spawn`
    try {
        task.run();
    } catch (const std::exception& error) {
        // A task answers its caller itself; an escaped exception is a bug,
        // but it must not take the whole program down with it.
        std::fprintf(stderr, "zelvani: a background task failed: %s\n", error.what());
    }
}

} // namespace

TaskRuntime::TaskRuntime(int threads)
    : m_pool(g_thread_pool_new_full(
        run_task, nullptr, [](gpointer data) { delete static_cast<QueuedItem*>(data); }, threads, FALSE, nullptr))
{
}

TaskRuntime::~TaskRuntime()
{
    // Queued tasks are dropped (destroyed unrun) and running ones are not
    // waited for; a task still running must not use what its owner has
    // destroyed.
    g_thread_pool_free(m_pool, TRUE, FALSE);
}

bool TaskRuntime::spawn(std::function<void()> task)
{
    auto queued = std::make_shared<QueuedTask>(std::move(task));
    auto* item = new QueuedItem(queued);
    g_autoptr(GError) error = nullptr;
    if (g_thread_pool_push(m_pool, item, &error))
        return true;
    if (!error) {
        delete item; // refused outright: not queued
        return false;
    }
    // Queued, but no thread could be started for it. Unless a worker has
    // already taken it, take it back and destroy it now, so that whatever
    // waits for it learns at once that it will not run.
    if (queued->claimed.test_and_set())
        return true;
    queued->run = nullptr;
    return false;
}

} // namespace zelvani::support
