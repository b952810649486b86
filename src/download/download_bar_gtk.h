#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace zelvani::download {

// The download bar below a web view: a revealer holding one row per
// download, newest at the bottom. It is the toolkit's own widgets, out of
// reach of every page. The bar shows while it has rows and hides when the
// last is closed. Main thread only; the widgets belong to the window they
// are packed into.

// A new, empty bar (floating, like any new widget).
GtkWidget* create_download_bar();

// Adds a row for a download, showing `text`, and shows the bar. Returns the
// row, which the bar owns: it is destroyed when the user closes it, or with
// the bar.
GtkWidget* add_download_row(GtkWidget* bar, const std::string& text);

// What a row says while its download runs.
void show_download_progress(GtkWidget* row, const std::string& text);

// A finished download: its text, "Openen" and "Map tonen".
void show_download_finished(GtkWidget* row, const std::string& text, std::function<void()> open,
                            std::function<void()> show_folder);

// A failed download: the sentence saying so.
void show_download_failed(GtkWidget* row, const std::string& text);

} // namespace zelvani::download
