#pragma once

#include <gtk/gtk.h>

namespace zelvani::support {

// Where a bar sits beside its web view: a question above it, the find bar
// and the downloads below it.
enum class BarEdge { above, below };

// A bar's outer widget, hidden until revealed, that slides out of the edge
// it sits on (down for a bar above the view, up for one below), so each bar
// moves the page the same way. Its one child is the bar's content. Main
// thread only.
GtkWidget* new_sliding_bar(BarEdge edge);

} // namespace zelvani::support
