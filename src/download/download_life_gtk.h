#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace zelvani::download {

// Called once for each download saved, with the web view whose bar shows it
// (null when none does, or it has closed) and the name the file was saved
// under; the application tells the user there when the window is not in
// front.
using DownloadSaved = std::function<void(WebKitWebView* webview, const std::string& name)>;

// Follows one download from its start to its end: writes it under a
// temporary name in the Downloads folder, gives it its final,
// never-overwriting name when complete (or, when the folder lets it take
// none, leaves it whole under the temporary one), removes it when it fails,
// and shows it in the bar of the web view that started it, or of the one
// that view borrows a bar from (download_bar_gtk.h), if that has one still.
// Call as the engine starts it, while the view that started it is there.
// Main thread only; the handlers live as long as the download.
void follow_download(WebKitDownload* download, DownloadSaved saved);

} // namespace zelvani::download
