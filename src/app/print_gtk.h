#pragma once

#include <webkit2/webkit2.h>

namespace zelvani::app {

// Opens the desktop's print dialog for the page `webview` shows now, without
// a parent window, and prints it if the user says so. Returns when the dialog
// closes; nothing is reported back. Main thread only.
void print_page(WebKitWebView* webview);

} // namespace zelvani::app
