#pragma once

#include <gtk/gtk.h>

#include <string>

namespace zelvani::support {

// The name a screen reader says for `widget` (a bar, a row, a button whose
// label alone would not say what it does). Main thread only.
void name_for_screen_readers(GtkWidget* widget, const std::string& name);

// Has a screen reader say `text` now, as coming from `widget` (a bar that
// appeared without taking the focus), without moving the focus. Does
// nothing where the accessibility toolkit cannot announce. Main thread
// only.
void announce_to_screen_readers(GtkWidget* widget, const std::string& text);

} // namespace zelvani::support
