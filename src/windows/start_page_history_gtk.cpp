#include "windows/start_page_history_gtk.h"

#include "support/run_on_main_glib.h"
#include "windows/window_keys.h"

namespace zelvani::windows {

namespace {

// The engine decides whether to cache a page as the next one commits, so the
// setting that counts for a page is the one set while it is shown.
void apply_for(WebKitWebView* webview, const char* uri)
{
    webkit_settings_set_enable_page_cache(webkit_web_view_get_settings(webview),
                                          uri && showing(uri) == Showing::WebApp);
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer)
{
    support::assert_main_thread();
    if (event == WEBKIT_LOAD_COMMITTED)
        apply_for(webview, webkit_web_view_get_uri(webview));
}

} // namespace

void keep_start_page_out_of_history_cache(WebKitWebView* webview)
{
    support::assert_main_thread();
    // The first page is the start page: off from the start, so that its
    // commit changes nothing on the way to the web app.
    apply_for(webview, nullptr);
    g_signal_connect(webview, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

} // namespace zelvani::windows
