#pragma once

#include <functional>

typedef struct _GThreadPool GThreadPool;

namespace zelvani::support {

// A small pool of worker threads for work that may wait (network, D-Bus).
// Tasks get plain values and report back through `run_on_main`; they never
// touch toolkit objects. The shell never destroys its runtime: the entry ends
// the process while the application still lives, so a closed window does not
// wait for a slow server.
class TaskRuntime {
public:
    explicit TaskRuntime(int threads = 4);
    ~TaskRuntime();
    TaskRuntime(const TaskRuntime&) = delete;
    TaskRuntime& operator=(const TaskRuntime&) = delete;

    // Returns false when the task could not be queued.
    bool spawn(std::function<void()> task);

private:
    GThreadPool* m_pool = nullptr;
};

} // namespace zelvani::support
