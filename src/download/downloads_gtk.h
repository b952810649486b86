#pragma once

#include "download/download_life_gtk.h"

#include <webkit2/webkit2.h>

namespace zelvani::download {

// Follows every download of `context`, whichever of its web views starts it
// (download_life_gtk.h). Downloads a web view's scripts start without the
// user asking pass its budget first (script_download_budget_gtk.h); the
// rest are cancelled with a line in the page's console. Call once. Main
// thread only; the handler lives as long as the context.
void follow_downloads(WebKitWebContext* context, DownloadSaved saved);

} // namespace zelvani::download
