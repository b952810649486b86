#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace zelvani::download {

// Called once for each download saved, with the web view that started it
// (null when none did, or it has closed) and the name the file was saved
// under; the application tells the user there when the window is not in
// front.
using DownloadSaved = std::function<void(WebKitWebView* webview, const std::string& name)>;

// Follows every download of `context`, whichever of its web views starts it:
// writes it under a temporary name in the Downloads folder, gives it its
// final, never-overwriting name when complete (or, when the folder lets it
// take none, leaves it whole under the temporary one), removes it when it
// fails, and
// shows it in the bar of the web view that started it. Downloads a web
// view's scripts start without the user asking pass a budget that lives as
// long as the web view (script_download_budget.h); the rest are cancelled
// with a line in the page's console. Call once. Main thread only; the
// handler lives as long as the context.
void follow_downloads(WebKitWebContext* context, DownloadSaved saved);

// Puts the download bar below `webview` and returns the box holding both,
// for the caller to put in the window in place of the web view. Also
// watches which navigations the user makes, for the budget above; so it
// must be called before any other "decide-policy" handler is connected that
// may stop the signal. Main thread only.
GtkWidget* add_download_bar(WebKitWebView* webview);

} // namespace zelvani::download
