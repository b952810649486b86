#pragma once

#include "support/real_presses.h"

#include <gtk/gtk.h>

namespace zelvani::support {

// The real presses of `widget` (a web view), made and watched on first
// use and kept as long as the widget. Presses count only as the toolkit
// reports them, before the engine passes them on to the page. Main thread
// only.
RealPresses& real_presses_of(GtkWidget* widget);

} // namespace zelvani::support
