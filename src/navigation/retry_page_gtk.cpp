#include "navigation/retry_page_gtk.h"

#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"

#include <string>

namespace zelvani::navigation {

void load_from_main_loop(WebKitWebView* webview, std::string address, std::chrono::milliseconds delay)
{
    support::assert_main_thread();
    struct Pending {
        support::GObjectPtr<WebKitWebView> webview;
        std::string url;
    };
    auto* pending = new Pending { support::GObjectPtr<WebKitWebView>::retain(webview), std::move(address) };
    g_timeout_add_full(
        G_PRIORITY_DEFAULT_IDLE, static_cast<guint>(delay.count()),
        [](gpointer data) -> gboolean {
            const auto& load = *static_cast<Pending*>(data);
            webkit_web_view_load_uri(load.webview.get(), load.url.c_str());
            return G_SOURCE_REMOVE;
        },
        pending, [](gpointer data) { delete static_cast<Pending*>(data); });
}

void show_retry_page(WebKitWebView* webview, RetryReason reason, std::chrono::milliseconds delay)
{
    load_from_main_loop(webview, retry_page_url(reason), delay);
}

} // namespace zelvani::navigation
