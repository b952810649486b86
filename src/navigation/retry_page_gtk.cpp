/*
 * Turns a retry reason into a page address and loads it through the same deferred path open to
 * other addresses.
 */
#include "navigation/retry_page_gtk.h"

#include "support/main_loop_later_glib.h"
#include "support/run_on_main_glib.h"

#include <string>

namespace zelvani::navigation {

void load_from_main_loop(WebKitWebView* webview, std::string address, std::chrono::milliseconds delay)
{
    support::assert_main_thread();
    // The callback owns the address, because the caller's string may be gone by the time it runs.
    support::run_later_while_alive<WebKitWebView>(
        webview, delay,
        [url = std::move(address)](WebKitWebView* alive) { webkit_web_view_load_uri(alive, url.c_str()); },
        G_PRIORITY_DEFAULT_IDLE);
}

void show_retry_page(WebKitWebView* webview, RetryReason reason, std::chrono::milliseconds delay)
{
    load_from_main_loop(webview, retry_page_url(reason), delay);
}

} // namespace zelvani::navigation
