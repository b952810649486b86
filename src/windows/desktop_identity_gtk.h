#pragma once

#include "config/app_config.h"

#include <gtk/gtk.h>

namespace zelvani::windows {

// Names the process after the desktop entry before the toolkit starts, so
// that a Wayland compositor finds the launcher, its icon and its name.
// Call before gtk_init.
void adopt_desktop_identity(const config::AppConfig& config);

// Keeps the X11 class names the desktop entry's StartupWMClass relies on.
// Call after gtk_init and before the first window is realised.
void keep_x11_class_names(const config::AppConfig& config);

// The same for one top-level window (its WM_CLASS instance and class).
void name_x11_window(GtkWindow* window, const config::AppConfig& config);

} // namespace zelvani::windows
