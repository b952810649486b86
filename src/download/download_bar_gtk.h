#pragma once

#include "support/gobject_ptr_glib.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace zelvani::download {

// The download bar below a web view: a revealer holding one row per
// download, newest at the bottom. It is the toolkit's own widgets, out of
// reach of every page. The bar shows while it has rows and hides when the
// last is closed. Main thread only; the widgets belong to the window they
// are packed into, and may go before this object: downloads hold the bar
// weakly, and go on when the window closes.
class DownloadBar {
public:
    // Puts a new, empty bar below `webview`, both in a new box (`widget()`)
    // for the caller to put in the window in place of the web view.
    explicit DownloadBar(WebKitWebView* webview);
    DownloadBar(const DownloadBar&) = delete;
    DownloadBar& operator=(const DownloadBar&) = delete;

    GtkWidget* widget() const { return m_box; }
    // The bar itself, which rows are added to, while it lives.
    support::GObjectPtr<GtkWidget> bar() { return m_bar.lock(); }

private:
    GtkWidget* m_box;
    support::GWeakPtr<GtkWidget> m_bar;
};

// Adds a row for a download, showing `text`, to `bar`, and shows the bar.
// Returns the row, which the bar owns: it is destroyed when the user closes
// it, or with the bar. Returns null when `bar` is null (gone with its window).
GtkWidget* add_download_row(GtkWidget* bar, const std::string& text);

// What a row says while its download runs.
void show_download_progress(GtkWidget* row, const std::string& text);

// A finished download: its text, "Openen" and "Map tonen".
void show_download_finished(GtkWidget* row, const std::string& text, std::function<void()> open,
                            std::function<void()> show_folder);

// A failed download: the sentence saying so.
void show_download_failed(GtkWidget* row, const std::string& text);

} // namespace zelvani::download
