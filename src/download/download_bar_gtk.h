#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace zelvani::download {

// The download bar below a web view: a revealer holding one row per
// download, newest at the bottom. It is the toolkit's own widgets, out of
// reach of every page. The bar shows while it has rows and hides when the
// last is closed. Main thread only; the widgets belong to the window they
// are packed into.

// Puts a new, empty bar below `webview` and returns the box holding both,
// for the caller to put in the window in place of the web view. The web
// view keeps the bar weakly, so its downloads go on when the window closes.
GtkWidget* add_download_bar(WebKitWebView* webview);

// Until `use_own_download_bar(webview)`, the downloads `webview` starts
// show in the bar of `lender` instead: a pop-up the user has not seen yet
// shows its downloads in the window the user clicked in.
void lend_download_bar(WebKitWebView* lender, WebKitWebView* webview);
void use_own_download_bar(WebKitWebView* webview);

// The web view whose bar shows the downloads `webview` starts now: the one
// it borrows a bar from, while that is open, or else itself.
WebKitWebView* download_bar_holder(WebKitWebView* webview);

// Adds a row for a download, showing `text`, to the bar below `webview`,
// and shows the bar. Returns the row, which the bar owns: it is destroyed
// when the user closes it, or with the bar. Returns null when `webview` is
// null, has no bar or its bar is gone with its window.
GtkWidget* add_download_row(WebKitWebView* webview, const std::string& text);

// What a row says while its download runs.
void show_download_progress(GtkWidget* row, const std::string& text);

// A finished download: its text, "Openen" and "Map tonen".
void show_download_finished(GtkWidget* row, const std::string& text, std::function<void()> open,
                            std::function<void()> show_folder);

// A failed download: the sentence saying so.
void show_download_failed(GtkWidget* row, const std::string& text);

} // namespace zelvani::download
