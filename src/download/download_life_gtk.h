#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace zelvani::download {

// Called once for each download saved, with the web view whose bar shows it
// (null when none does, or it has closed) and the name the file was saved
// under; the application tells the user there when the window is not in
// front.
using DownloadSaved = std::function<void(WebKitWebView* webview, const std::string& name)>;

// Where a download shows: the bar (download_bar_gtk.h) and the web view of
// the window it is in, both held weakly; either may be null.
struct DownloadShownIn {
    GtkWidget* bar = nullptr;
    WebKitWebView* webview = nullptr;
};

// Follows one download from its start to its end: writes it under a
// temporary name in the Downloads folder, gives it its final,
// never-overwriting name when complete (or, when the folder lets it take
// none, leaves it whole under the temporary one), removes it when it fails,
// and shows it in `shown_in`'s bar, while that lives. Call as the engine
// starts it. Main thread only; the handlers live as long as the download.
void follow_download(WebKitDownload* download, DownloadShownIn shown_in, DownloadSaved saved);

} // namespace zelvani::download
