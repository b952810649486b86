/*
 * Sets the default icon for the process and builds the main window: title, size limits and
 * attention handling come first, then the view, then its first load, and after that the window is
 * shown. If the view cannot be made, the window is destroyed and the view's error goes to the
 * caller. On success the caller gets the view, while GTK keeps the window.
 */
#include "windows/main_window_gtk.h"

#include "config/window_settings.h"
#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"
#include "windows/attention_gtk.h"
#include "windows/desktop_identity_gtk.h"

#include <string>

namespace zelvani::windows {

using config::MainWindowSettings;

void install_default_window_icon(const config::WindowIcon& icon)
{
    support::assert_main_thread();
    // The pixbuf copies the bytes, so the icon does not depend on how the
    // toolkit treats constant data it is handed.
    GBytes* bytes = g_bytes_new(icon.rgba.data(), icon.rgba.size());
    // Four bytes per pixel, 8 bits each for red, green, blue and alpha, with no padding between
    // rows: an icon 32 pixels wide has rows of 128 bytes.
    auto pixbuf = support::GObjectPtr<GdkPixbuf>::adopt(
        gdk_pixbuf_new_from_bytes(bytes, GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
                                  static_cast<int>(icon.height), static_cast<int>(icon.width * 4)));
    g_bytes_unref(bytes);
    gtk_window_set_default_icon(pixbuf.get());
}

std::expected<std::unique_ptr<WebAppView>, std::string> create_main_window(const config::AppConfig& config,
                                                                           const std::string& start_url,
                                                                           const ViewServices& services,
                                                                           MainViewParts main)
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
    // Asked for by a notification while the user looks elsewhere; ended
    // when they come back.
    end_attention_when_active(GTK_WINDOW(window));

    auto view = WebAppView::for_main(GTK_WINDOW(window), services, std::move(main));
    if (!view) {
        // GTK holds its own reference to a toplevel window, so without this call it would live on
        // after the error.
        gtk_widget_destroy(window);
        return std::unexpected(view.error());
    }
    webkit_web_view_load_uri((*view)->webview(), start_url.c_str());

    // Widgets marked no-show-all, as the hang bar's revealer is, stay hidden here.
    gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));
    return view;
}

} // namespace zelvani::windows
