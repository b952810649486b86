/*
 * Connects a web view's signals to one CrashRecovery, which sets the delay before the retry page
 * after a crash and is reset by a finished load.
 */
#include "windows/crash_recovery_gtk.h"

#include "navigation/retry_page_gtk.h"
#include "support/run_on_main_glib.h"

namespace zelvani::windows {

namespace {

void on_web_process_terminated(WebKitWebView* webview, WebKitWebProcessTerminationReason, gpointer data)
{
    support::assert_main_thread();
    auto& recovery = *static_cast<CrashRecovery*>(data);
    navigation::show_retry_page(webview, navigation::RetryReason::Crashed, recovery.on_crash());
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    support::assert_main_thread();
    if (event == WEBKIT_LOAD_FINISHED)
        static_cast<CrashRecovery*>(data)->on_page_loaded();
}

} // namespace

CrashRecoveryWatch::CrashRecoveryWatch(WebKitWebView* webview)
{
    support::assert_main_thread();
    // Both handlers receive the address of m_recovery, so this object must stay where it is while
    // they are connected.
    m_handlers.connect(webview, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &m_recovery);
    m_handlers.connect(webview, "load-changed", G_CALLBACK(on_load_changed), &m_recovery);
}

} // namespace zelvani::windows
