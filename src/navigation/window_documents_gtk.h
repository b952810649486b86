#pragma once

#include "origins/allowed.h"

#include <webkit2/webkit2.h>

namespace zelvani::navigation {

// Keeps window `main` on the web app's documents (window_documents.h). Each
// document the window shows is judged by its origin as it is committed: by
// its address where that fixes the origin, else by asking the document. One
// the window may not show is replaced by the web app's last page at once
// (web_app_return.h). Blob: and data: pages of other origins never get this
// far: their response is refused (frame_navigation.h). The handler holds
// `allowed` by reference, which must outlive the view. Main thread only.
void keep_to_web_app_documents(WebKitWebView* webview, const origins::Allowed& allowed);

} // namespace zelvani::navigation
