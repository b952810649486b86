#pragma once

#include <gtk/gtk.h>

#include <vector>

namespace zelvani::support {

// Where a bar sits beside its web view: a question above it, the find bar
// and the downloads below it.
enum class BarEdge { above, below };

// A bar's outer widget, hidden until revealed, that slides out of the edge
// it sits on (down for a bar above the view, up for one below), so each bar
// moves the page the same way. Its one child is the bar's content, which
// carries the bar's name for screen readers.
//
// Every bar made here is one the keyboard moves between (F6, bars_in), and
// gives the keyboard back to its window's page when it slides away while it
// has it, so the focus never stays on a bar nobody sees. Main thread only.
GtkWidget* new_sliding_bar(BarEdge edge);

// The bars of the window `window` is in, in the order they sit in it (a bar
// above the page first), shown or not.
std::vector<GtkWidget*> bars_in(GtkWidget* window);

// Whether `bar` is on screen, or on its way there, and so takes the keyboard.
bool bar_shows(GtkWidget* bar);

// Whether the keyboard's focus is on `widget` or inside it.
bool has_focus_inside(GtkWidget* widget);

} // namespace zelvani::support
