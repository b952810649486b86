/*
 * Raises a desktop notification for a saved download, unless the user is already looking at the
 * window concerned: the web view's own, or else the main one.
 */
#include "app/download_notice_gtk.h"

#include "app/window_state_gtk.h"
#include "config/window_settings.h"
#include "download/download_texts.h"
#include "support/run_on_main_glib.h"

namespace zelvani::app {

namespace {

GtkWindow* window_of(Application& application, WebKitWebView* webview)
{
    if (webview) {
        // A widget without a parent is its own toplevel, so the result need not be a window.
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(webview));
        if (GTK_IS_WINDOW(top))
            return GTK_WINDOW(top);
    }
    const auto main = application.windows().find(config::MainWindowSettings::label);
    return main ? main->window : nullptr;
}

} // namespace

void notify_saved_download(Application& application, WebKitWebView* webview, const std::string& name)
{
    support::assert_main_thread();
    // When neither lookup finds a window, the notification is still shown.
    if (GtkWindow* window = window_of(application, webview); window && user_is_looking(window_state_queries(window)))
        return;
    auto& plugin = application.notifications();
    // No title: the summary is then the application's name.
    auto record = plugin.create();
    record.body = download::finished_text(name);
    (void)plugin.show(record);
}

} // namespace zelvani::app
