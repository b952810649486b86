#pragma once

#include "support/task_runner.h"

#include <functional>

typedef struct _GThreadPool GThreadPool;

namespace zelvani::support {

// The shell's `TaskRunner`: a small pool of GLib worker threads. The shell
// never destroys its runtime: the entry ends the process while the
// application still lives, so a closed window does not wait for a slow
// server.
class TaskRuntime final : public TaskRunner {
public:
    explicit TaskRuntime(int threads = 4);
    ~TaskRuntime() override;
    TaskRuntime(const TaskRuntime&) = delete;
    TaskRuntime& operator=(const TaskRuntime&) = delete;

    bool spawn(std::function<void()> task) override;

private:
    GThreadPool* m_pool = nullptr;
};

} // namespace zelvani::support
