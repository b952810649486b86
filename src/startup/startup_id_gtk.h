#pragma once

#include <string>

namespace zelvani::startup {

// The launch's startup-notification id (DESKTOP_STARTUP_ID), by which the
// desktop ties the window to its launch: the launcher's busy cursor ends and
// the window may take the focus. The toolkit takes it out of the environment
// as it opens the display, and by then other threads of the shell read the
// environment; so the shell takes it first, while the main thread is the only
// one, and hands it back once the display is open.

// Returns the id (empty when the launch gave none) and removes it from the
// environment, so that no child inherits it. Call before any thread starts.
std::string take_desktop_startup_id();

// Gives the id to the default display, as the toolkit would have taken it.
// Call after gtk_init, before the first window is mapped. Main thread only.
void give_startup_id_to_display(const std::string& startup_id);

} // namespace zelvani::startup
