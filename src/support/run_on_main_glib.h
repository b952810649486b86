#pragma once

#include <functional>

namespace zelvani::support {

// Runs `task` on the default main context, from any thread. Returns false,
// and drops the task, once `stop_main_work` has been called, so a caller can
// report that instead of losing the task silently.
bool run_on_main(std::function<void()> task);

// Runs `task` at once when called on the main thread, else posts it with
// `run_on_main`: an answer ready where it was asked for goes out without
// waiting a turn of the loop. Returns false where `run_on_main` would.
bool run_on_main_now_or_later(std::function<void()> task);

// Called by the entry when its event loop has ended: work posted afterwards
// would never run, and worker threads may still be finishing.
void stop_main_work();

// Marks the current thread as the main thread; called once by the entry before
// the toolkit starts. Glue entry points assert it with `assert_main_thread`.
void mark_main_thread();
bool is_main_thread();
void assert_main_thread();

} // namespace zelvani::support
