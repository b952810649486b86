#pragma once

#include <functional>

namespace zelvani::support {

// Runs `task` on the default main context, from any thread. Returns false when
// the main loop no longer takes work (it has been torn down), so a caller can
// report that instead of losing the task silently.
bool run_on_main(std::function<void()> task);

// Marks the current thread as the main thread; called once by the entry before
// the toolkit starts. Glue entry points assert it with `assert_main_thread`.
void mark_main_thread();
bool is_main_thread();
void assert_main_thread();

} // namespace zelvani::support
