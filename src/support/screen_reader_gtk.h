#pragma once

#include <gtk/gtk.h>

#include <string>

namespace zelvani::support {

// The name a screen reader says for `widget` (a bar, a row, a button whose
// label alone would not say what it does). Main thread only.
void name_for_screen_readers(GtkWidget* widget, const std::string& name);

} // namespace zelvani::support
