/*
 * Raises a desktop notification for a finished download unless the window it belongs to is already
 * in front of the user, which is settled from that window's live state before a record is created.
 */
#include "windows/download_notice_gtk.h"

#include "config/window_settings.h"
#include "download/download_texts.h"
#include "support/run_on_main_glib.h"
#include "windows/window_state_gtk.h"

namespace zelvani::windows {

namespace {

GtkWindow* window_of(const WindowRegistry& registry, WebKitWebView* webview)
{
    if (webview) {
        GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(webview));
        if (GTK_IS_WINDOW(top))
            return GTK_WINDOW(top);
    }
    // Reached for a null view and for one in no window yet, where the topmost widget is not a
    // window.
    const auto main = registry.find(config::MainWindowSettings::label);
    return main ? main->window : nullptr;
}

} // namespace

void notify_saved_download(const WindowRegistry& registry, notification::NotificationPlugin& notifications,
                           WebKitWebView* webview, const std::string& name)
{
    support::assert_main_thread();
    // If no window is found at all, the check is skipped and the notification goes out.
    if (GtkWindow* window = window_of(registry, webview); window && user_is_looking(window_state_queries(window)))
        return;
    // No title: the summary is then the application's name.
    auto record = notifications.create();
    record.body = download::finished_text(name);
    (void)notifications.show(record);
}

} // namespace zelvani::windows
