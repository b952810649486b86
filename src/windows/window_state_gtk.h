#pragma once

#include "windows/foreground.h"

#include <gtk/gtk.h>

namespace zelvani::windows {

// Queries of `window`'s state as the toolkit sees it. The queries hold the
// window pointer, so they must run on the main thread while it exists.
WindowStateQueries window_state_queries(GtkWindow* window);

} // namespace zelvani::windows
