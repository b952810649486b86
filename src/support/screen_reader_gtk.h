#pragma once

#include <gtk/gtk.h>

#include <string>

namespace zelvani::support {

// The name a screen reader says for `widget` (a bar, a row, a button whose
// label alone would not say what it does). Main thread only.
void name_for_screen_readers(GtkWidget* widget, const std::string& name);

// What a screen reader says of `widget` after its name. A screen reader
// speaks a change of it while the widget has the focus, so it also tells
// the user what changed there (the find bar's count in its entry).
void describe_for_screen_readers(GtkWidget* widget, const std::string& description);

// A line of text that stays hidden until `announce` shows it, and that
// screen readers present as it comes on screen, wherever the focus is (a
// notification, to them): for news the user did not ask for where they
// are, such as a download that finished while they work in the page.
GtkWidget* new_announcement();

// Shows `announcement` with `text`, which screen readers then say. An
// announcement already on screen says nothing new.
void announce(GtkWidget* announcement, const std::string& text);

// Has a screen reader say `text` now, as coming from `widget` (a bar that
// appeared without taking the focus), without moving the focus. Does
// nothing where the accessibility toolkit cannot announce. Main thread
// only.
void announce_to_screen_readers(GtkWidget* widget, const std::string& text);

} // namespace zelvani::support
