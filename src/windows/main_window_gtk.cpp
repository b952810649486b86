#include "windows/main_window_gtk.h"

#include "config/window_settings.h"
#include "download/download_bar_gtk.h"
#include "download/script_download_budget_gtk.h"
#include "permissions/permission_bar_gtk.h"
#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"
#include "windows/desktop_identity_gtk.h"
#include "windows/find_bar_gtk.h"
#include "windows/hang_bar_gtk.h"
#include "windows/rendering_mode_gtk.h"
#include "windows/window_keys_gtk.h"

#include <string>

namespace zelvani::windows {

using config::MainWindowSettings;

void install_default_window_icon(const config::WindowIcon& icon)
{
    support::assert_main_thread();
    // The pixbuf copies the bytes, so the icon does not depend on how the
    // toolkit treats constant data it is handed.
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    auto pixbuf = support::GObjectPtr<GdkPixbuf>::adopt(
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                  static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
    g_bytes_unref(bytes);
    gtk_window_set_default_icon(pixbuf.get());
}

std::expected<MainWindow, std::string> create_main_window(
    const config::AppConfig& config, const std::string& start_url, RenderingMode rendering,
    const std::function<std::expected<void, std::string>(WebKitWebView*)>& prepare)
{
    support::assert_main_thread();
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    if (!window)
        return std::unexpected(std::string("the toolkit could not create a window"));
    const std::string title(MainWindowSettings::title);
    gtk_window_set_title(GTK_WINDOW(window), title.c_str());
    name_x11_window(GTK_WINDOW(window), config);
    gtk_window_set_default_size(GTK_WINDOW(window), MainWindowSettings::width, MainWindowSettings::height);
    GdkGeometry geometry {};
    geometry.min_width = MainWindowSettings::min_width;
    geometry.min_height = MainWindowSettings::min_height;
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry, GDK_HINT_MIN_SIZE);

    // A plain web view on the engine's default context, whose website data
    // (with the cookie store of website_data_gtk.cpp) lives where the engine
    // puts it for this program.
    GtkWidget* webview = webkit_web_view_new();
    apply_rendering_mode(WEBKIT_WEB_VIEW(webview), rendering);
    gtk_container_add(
        GTK_CONTAINER(window),
        permissions::add_question_bar(WEBKIT_WEB_VIEW(webview), download::add_download_bar(WEBKIT_WEB_VIEW(webview))));
    add_find_bar(WEBKIT_WEB_VIEW(webview));
    // A page that hangs is offered a stop, which the crash recovery answers.
    attach_hang_bar(WEBKIT_WEB_VIEW(webview));
    // Closing window `main` ends the program, whichever key asks.
    attach_window_keys(GTK_WINDOW(window), WEBKIT_WEB_VIEW(webview), WindowKind::Main,
                       [window] { gtk_window_close(GTK_WINDOW(window)); });
    // The "decide-policy" handlers, in the order they must run: first the
    // download budget's watch of the navigations the user makes, which only
    // watches; then the navigation policy's (`prepare` attaches it), which
    // decides and so stops the signal before any handler after it.
    download::watch_user_navigations(WEBKIT_WEB_VIEW(webview));
    if (auto prepared = prepare(WEBKIT_WEB_VIEW(webview)); !prepared) {
        gtk_widget_destroy(window);
        return std::unexpected(prepared.error());
    }
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(webview), start_url.c_str());

    gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));
    return MainWindow { GTK_WINDOW(window), WEBKIT_WEB_VIEW(webview) };
}

} // namespace zelvani::windows
