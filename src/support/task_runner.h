#pragma once

#include <functional>

namespace zelvani::support {

// Runs work that may wait (network, D-Bus) away from the main loop. Tasks get
// plain values and report back through `run_on_main`; they never touch
// toolkit objects. The shell's runner is `TaskRuntime` (task_runtime_glib.h).
class TaskRunner {
public:
    virtual ~TaskRunner() = default;

    // Returns false when the task could not be queued.
    virtual bool spawn(std::function<void()> task) = 0;
};

} // namespace zelvani::support
