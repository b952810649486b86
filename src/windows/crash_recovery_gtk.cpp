/*
 * Connects a web view's crash and load signals to one CrashRecovery object, which sets the delay
 * before the retry page is shown.
 */
#include "windows/crash_recovery_gtk.h"

#include "navigation/retry_page_gtk.h"
#include "support/run_on_main_glib.h"
#include "support/signal_glib.h"
#include "windows/crash_recovery.h"

#include <memory>

namespace zelvani::windows {

namespace {

// on_crash() also advances the backoff, so it must be called once per crash. Crashes with no
// finished load between them give 0, 1, 2, then 4 seconds.
void on_web_process_terminated(WebKitWebView* webview, WebKitWebProcessTerminationReason, gpointer data)
{
    support::assert_main_thread();
    auto& recovery = *static_cast<CrashRecovery*>(data);
    navigation::show_retry_page(webview, navigation::RetryReason::Crashed, recovery.on_crash());
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    support::assert_main_thread();
    // Earlier load events leave the backoff running, so a page that dies halfway through loading
    // still counts towards the row.
    if (event == WEBKIT_LOAD_FINISHED)
        static_cast<CrashRecovery*>(data)->on_page_loaded();
}

} // namespace

void attach_crash_recovery(WebKitWebView* webview)
{
    support::assert_main_thread();
    // Both handlers hold a share of the recovery state; neither borrows it
    // from the other.
    const auto recovery = std::make_shared<CrashRecovery>();
    support::connect_sharing(webview, "web-process-terminated", G_CALLBACK(on_web_process_terminated), recovery);
    support::connect_sharing(webview, "load-changed", G_CALLBACK(on_load_changed), recovery);
}

} // namespace zelvani::windows
