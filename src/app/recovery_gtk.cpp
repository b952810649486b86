#include "app/recovery_gtk.h"

#include "app/crash_recovery.h"
#include "support/run_on_main_glib.h"
#include "support/signal_glib.h"

#include <memory>
#include <string>

namespace zelvani::app {

namespace {

void on_web_process_terminated(WebKitWebView* webview, WebKitWebProcessTerminationReason, gpointer data)
{
    support::assert_main_thread();
    auto& recovery = *static_cast<CrashRecovery*>(data);
    show_retry_page(webview, RetryReason::Crashed, recovery.on_crash());
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    support::assert_main_thread();
    if (event == WEBKIT_LOAD_FINISHED)
        static_cast<CrashRecovery*>(data)->on_page_loaded();
}

} // namespace

void show_retry_page(WebKitWebView* webview, RetryReason reason, std::chrono::milliseconds delay)
{
    support::assert_main_thread();
    // Loaded from a main-loop source, never from the handler itself: the
    // engine reports failures and crashes from inside its own load
    // machinery, which a new load must not reenter.
    struct Pending {
        WebKitWebView* webview;
        std::string url;
    };
    auto* pending = new Pending { WEBKIT_WEB_VIEW(g_object_ref(webview)), retry_page_url(reason) };
    g_timeout_add_full(
        G_PRIORITY_DEFAULT_IDLE, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
            const auto& load = *static_cast<Pending*>(data);
            webkit_web_view_load_uri(load.webview, load.url.c_str());
            return G_SOURCE_REMOVE;
        },
        pending,
        [](gpointer data) {
            auto* done = static_cast<Pending*>(data);
            g_object_unref(done->webview);
            delete done;
        });
}

void attach_crash_recovery(WebKitWebView* webview)
{
    support::assert_main_thread();
    // Both handlers hold a share of the recovery state; neither borrows it
    // from the other.
    const auto recovery = std::make_shared<CrashRecovery>();
    support::connect_sharing(webview, "web-process-terminated", G_CALLBACK(on_web_process_terminated), recovery);
    support::connect_sharing(webview, "load-changed", G_CALLBACK(on_load_changed), recovery);
}

} // namespace zelvani::app
