#include "app/popup_windows_gtk.h"

#include "app/popup_rules.h"
#include "app/print_gtk.h"
#include "app/rendering_mode_gtk.h"
#include "download/downloads_gtk.h"
#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"
#include "support/signal_glib.h"

#include <string>
#include <vector>

namespace zelvani::app {

namespace {

// What one pop-up's handlers share.
struct Popup {
    std::weak_ptr<PopupWindows> windows;
    std::string label;
    GtkWindow* window = nullptr;
    bool committed = false;
};

void say_in_console(WebKitWebView* webview, const char* text)
{
    const std::string script = std::string("console.warn(") + "\"" + text + "\")";
    webkit_web_view_evaluate_javascript(webview, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

// Destroyed from a main-loop source: the engine reports crashes and
// failures, and asks for "close", from inside its own machinery.
void close_later(GtkWindow* window)
{
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto& weak = *static_cast<support::GWeakPtr<GtkWidget>*>(data);
            if (auto widget = weak.lock())
                gtk_widget_destroy(widget.get());
            return G_SOURCE_REMOVE;
        },
        new support::GWeakPtr<GtkWidget>(GTK_WIDGET(window)),
        [](gpointer data) { delete static_cast<support::GWeakPtr<GtkWidget>*>(data); });
}

// Sized and placed by the page's window features (`features`, zero where
// it asked for nothing), within the screen.
void show_popup(const Popup& popup, const GdkRectangle& features)
{
    GdkRectangle work {};
    GdkMonitor* monitor = gdk_display_get_primary_monitor(gdk_display_get_default());
    if (!monitor)
        monitor = gdk_display_get_monitor(gdk_display_get_default(), 0);
    if (monitor)
        gdk_monitor_get_workarea(monitor, &work);
    const PopupPlacement placement = place_popup({ features.x, features.y, features.width, features.height },
                                                 { work.x, work.y, work.width, work.height });
    gtk_window_set_default_size(popup.window, placement.box.width, placement.box.height);
    if (placement.positioned)
        gtk_window_move(popup.window, placement.box.x, placement.box.y);
    gtk_widget_show_all(GTK_WIDGET(popup.window));
    gtk_window_present(popup.window);
}

void on_ready_to_show(WebKitWebView* webview, gpointer data)
{
    support::assert_main_thread();
    GdkRectangle features {};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(webview), &features);
    show_popup(*static_cast<Popup*>(data), features);
}

// Titled by its document, or by its address while the document has none.
void on_title_or_uri(WebKitWebView* webview, GParamSpec*, gpointer data)
{
    support::assert_main_thread();
    auto& popup = *static_cast<Popup*>(data);
    const char* title = webkit_web_view_get_title(webview);
    const char* uri = webkit_web_view_get_uri(webview);
    gtk_window_set_title(popup.window, title && *title ? title : (uri ? uri : ""));
}

void on_close(WebKitWebView*, gpointer data)
{
    support::assert_main_thread();
    close_later(static_cast<Popup*>(data)->window);
}

// The web process is shared with window `main`, which shows its own retry
// page; a pop-up has nothing to come back to, and a dead one would stay
// blank.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data)
{
    support::assert_main_thread();
    close_later(static_cast<Popup*>(data)->window);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    support::assert_main_thread();
    if (event == WEBKIT_LOAD_COMMITTED)
        static_cast<Popup*>(data)->committed = true;
}

// A pop-up whose first page never came (unreachable, handed to the desktop,
// refused on its way) would show nothing at all: it closes instead. Once it
// has shown a page, a failure is handled as in window `main`.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer data)
{
    support::assert_main_thread();
    auto& popup = *static_cast<Popup*>(data);
    if (!popup.committed)
        close_later(popup.window);
    return FALSE;
}

void on_window_destroyed(GtkWidget*, gpointer data)
{
    support::assert_main_thread();
    auto& popup = *static_cast<Popup*>(data);
    if (auto windows = popup.windows.lock())
        windows->forget(popup.label);
}

} // namespace

WebKitWebView* PopupWindows::open(WebKitWebView* opener, WebKitNavigationAction* action, PopupLoad load)
{
    support::assert_main_thread();
    if (m_open.size() >= static_cast<std::size_t>(max_open_popups)) {
        say_in_console(opener, popup_limit_text);
        return nullptr;
    }
    // The related view shares the opener's web process, website data,
    // settings and content manager. The engine runs a page opened by script
    // on its opener's content manager whatever manager the new view names,
    // so the pop-up's pages get the opener's page scripts, whose metadata
    // names window `main`. The grants do not follow: a call through the
    // "ipc" scheme is judged by the view it comes from (a pop-up's label,
    // which no grant names), and the shared message handler takes no calls
    // while a pop-up is open (see `has_open`).
    auto* webview = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // A pop-up's downloads show in its own bar, as `main`'s do; the bar
    // comes before the navigation hook, which may stop what it watches.
    gtk_container_add(GTK_CONTAINER(window), download::add_download_bar(webview));
    apply_rendering_mode(webview, m_rendering);

    const std::string label = popup_label(++m_serial);
    std::weak_ptr<PopupWindows> weak = weak_from_this();
    const auto popup = std::make_shared<Popup>(weak, label, GTK_WINDOW(window));
    // Before the navigation hook's handler, which may stop the signal.
    support::connect_sharing(webview, "load-failed", G_CALLBACK(on_load_failed), popup);
    attach_navigation_policy(
        webview, m_application,
        [weak](WebKitWebView* from, WebKitNavigationAction* request, PopupLoad how) {
            auto windows = weak.lock();
            return windows ? windows->open(from, request, how) : nullptr;
        },
        nullptr);
    attach_print_guard(webview);
    support::connect_sharing(webview, "ready-to-show", G_CALLBACK(on_ready_to_show), popup);
    support::connect_sharing(webview, "notify::title", G_CALLBACK(on_title_or_uri), popup);
    support::connect_sharing(webview, "notify::uri", G_CALLBACK(on_title_or_uri), popup);
    support::connect_sharing(webview, "close", G_CALLBACK(on_close), popup);
    support::connect_sharing(webview, "web-process-terminated", G_CALLBACK(on_web_process_terminated), popup);
    support::connect_sharing(webview, "load-changed", G_CALLBACK(on_load_changed), popup);
    support::connect_sharing(window, "destroy", G_CALLBACK(on_window_destroyed), popup);

    m_open.emplace(label, GTK_WINDOW(window));
    m_application.windows().add(label, WindowEntry { GTK_WINDOW(window), webview, label });
    if (load == PopupLoad::ByShell) {
        webkit_web_view_load_request(webview, webkit_navigation_action_get_request(action));
        show_popup(*popup, GdkRectangle {});
    }
    return webview;
}

void PopupWindows::forget(const std::string& label)
{
    m_open.erase(label);
    m_application.windows().remove(label);
}

void PopupWindows::close_all()
{
    support::assert_main_thread();
    std::vector<GtkWindow*> windows;
    for (const auto& [label, window] : m_open)
        windows.push_back(window);
    for (GtkWindow* window : windows)
        gtk_widget_destroy(GTK_WIDGET(window));
}

} // namespace zelvani::app
