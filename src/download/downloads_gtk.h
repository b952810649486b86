#pragma once

#include "download/download_life_gtk.h"
#include "download/script_download_budget_gtk.h"

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>

namespace zelvani::download {

// What a web view gives the downloads it starts: the budget its scripts draw
// on (null for a view of no window: its downloads go ahead), and where they
// show.
struct DownloadPlace {
    ScriptDownloads* budget = nullptr;
    DownloadShownIn shown_in;
};

using DownloadPlaceOf = std::function<DownloadPlace(WebKitWebView* webview)>;

// Follows every download of `context`, whichever of its web views starts it
// (download_life_gtk.h), in the place `place_of` gives that view. Downloads
// a web view's scripts start without the user asking pass its budget first
// (script_download_budget_gtk.h); the rest are cancelled with a line in the
// page's console. Call once. Main thread only; the handler lives as long as
// the context.
void follow_downloads(WebKitWebContext* context, DownloadPlaceOf place_of, DownloadSaved saved);

// Saves the response `webview` is asked about as a download. The engine
// reports that download ("download-started") only a moment later, after
// the load it ends has failed, and drops it without a trace should
// `webview` be gone by then; until it has, `webview` counts it as coming.
void download_response(WebKitWebView* webview, WebKitResponsePolicyDecision* decision);

// How long a web view waits for a download the engine owes it, which it
// reports within milliseconds; the limit only keeps a window from waiting
// for good should the engine never report one.
inline constexpr std::chrono::seconds download_report_limit { 10 };

// Runs `then` once the engine has reported every download coming from
// `webview` (download_response), at once when none is coming, or after
// `download_report_limit` at the latest. Main thread only.
void after_downloads_reported(WebKitWebView* webview, std::function<void()> then);

} // namespace zelvani::download
