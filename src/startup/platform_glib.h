#pragma once

#include "app/platform.h"

namespace zelvani::startup {

// The shell's platform: a GLib worker pool, the session bus over GDBus, and
// GLib's detached spawning. Main thread, before the event loop starts.
app::Platform desktop_platform();

} // namespace zelvani::startup
