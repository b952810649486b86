#pragma once

#include "app/application.h"

namespace zelvani::startup {

inline constexpr int exit_normal = 0;
inline constexpr int exit_fatal = 101;

// Starts the toolkit on the calling thread (which becomes the main thread),
// registers the shell's schemes, creates window `main` once the event loop
// runs, and returns the process's exit status when the loop ends. Fatal
// start-up failures are reported on standard error.
int run(app::Application& application);

} // namespace zelvani::startup
