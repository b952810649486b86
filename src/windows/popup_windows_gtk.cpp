#include "windows/popup_windows_gtk.h"

#include "config/window_settings.h"
#include "download/download_bar_gtk.h"
#include "download/downloads_gtk.h"
#include "download/script_download_budget_gtk.h"
#include "origins/allowed.h"
#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"
#include "support/signal_glib.h"
#include "windows/find_bar_gtk.h"
#include "windows/popup_document.h"
#include "windows/popup_rules.h"
#include "windows/print_gtk.h"
#include "windows/rendering_mode_gtk.h"
#include "windows/window_keys_gtk.h"

#include <memory>
#include <string>
#include <vector>

namespace zelvani::windows {

namespace {

// What one pop-up's handlers share.
struct Popup : std::enable_shared_from_this<Popup> {
    std::weak_ptr<PopupWindows> windows;
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* webview = nullptr; // the window's own
    // The opener's window and the work area of its screen, as they were
    // when the engine asked for the pop-up.
    WindowBox opener;
    WindowBox screen;
    const origins::Allowed* allowed = nullptr;
    DecidingDocument deciding = DecidingDocument::FirstLoaded;
    // The engine said the window may show (a pop-up the shell loads may at once).
    bool ready = false;
    bool committed = false;
    // The document now shown was found to be of an allowed origin.
    bool verified = false;
    unsigned checks = 0; // asked so far; only the latest answer can verify
    bool shown = false;
    bool destroyed = false;
    GdkRectangle features {};
    std::string origin; // of the last document found allowed
};

// One question about a pop-up's document, numbered among its questions.
struct OriginQuestion {
    std::shared_ptr<Popup> popup;
    unsigned serial;
};

// A world of the shell's own, which no page script can reach (see below).
constexpr const char* origin_world = "zelvani-popup-origin";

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

// Where the window of `opener` is on the screen, and the work area of the
// screen it is on.
void measure_opener(GtkWidget* opener, WindowBox& box, WindowBox& screen)
{
    GtkWidget* top = gtk_widget_get_toplevel(opener);
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = nullptr;
    if (GTK_IS_WINDOW(top) && gtk_widget_get_visible(top)) {
        gtk_window_get_position(GTK_WINDOW(top), &box.x, &box.y);
        gtk_window_get_size(GTK_WINDOW(top), &box.width, &box.height);
        if (GdkWindow* shown = gtk_widget_get_window(top))
            monitor = gdk_display_get_monitor_at_window(display, shown);
    }
    if (!monitor)
        monitor = gdk_display_get_primary_monitor(display);
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    GdkRectangle work {};
    if (monitor)
        gdk_monitor_get_workarea(monitor, &work);
    screen = { work.x, work.y, work.width, work.height };
}

// Sized and placed by what the page asked for (popup_rules.h), within the
// screen, centred on its opener where it named no position. From now on
// its downloads show in its own bar.
void show_popup(Popup& popup)
{
    popup.shown = true;
    download::use_own_download_bar(popup.webview);
    const GdkRectangle& features = popup.features;
    const PopupPlacement placement = place_popup({ features.x, features.y, features.width, features.height },
                                                 popup.opener, popup.screen);
    gtk_window_set_default_size(popup.window, placement.box.width, placement.box.height);
    if (placement.positioned)
        gtk_window_move(popup.window, placement.box.x, placement.box.y);
    gtk_widget_show_all(GTK_WIDGET(popup.window));
    gtk_window_present(popup.window);
}

void set_title(Popup& popup, WebKitWebView* webview)
{
    const char* title = webkit_web_view_get_title(webview);
    gtk_window_set_title(popup.window, popup_title(title ? title : "", popup.origin).c_str());
}

void show_when_ready(Popup& popup)
{
    if (popup.ready && popup.verified && !popup.shown && !popup.destroyed)
        show_popup(popup);
}

void on_origin_read(GObject* source, GAsyncResult* result, gpointer data)
{
    support::assert_main_thread();
    const std::unique_ptr<OriginQuestion> question(static_cast<OriginQuestion*>(data));
    Popup& popup = *question->popup;
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    std::string origin;
    if (value && jsc_value_is_string(value)) {
        gchar* text = jsc_value_to_string(value);
        origin = text ? text : "";
        g_free(text);
    }
    if (value)
        g_object_unref(value);
    if (error)
        g_error_free(error);
    if (popup.destroyed)
        return;
    // Not knowing is not allowing: a view that could not answer closes too.
    // Any document found wrong closes the window, an earlier one as well.
    if (!popup.allowed || !popup_may_show(origin, *popup.allowed)) {
        close_later(popup.window);
        return;
    }
    // An answer about a document since replaced vouches for nothing shown now.
    if (question->serial != popup.checks)
        return;
    popup.origin = std::move(origin);
    popup.verified = true;
    set_title(popup, WEBKIT_WEB_VIEW(source));
    show_when_ready(popup);
}

// Asks the engine for the origin of the document the pop-up holds now. The
// answer is sound because of where the question runs and what it reads:
// in a script world of the shell's own, which page scripts cannot reach or
// change (their redefinitions of `origin` or `window` live in the page's
// world), the engine's own getter of the document's origin, which is the
// security origin the engine enforces the same-origin rule with (a blank or
// blob: document's is its maker's, an opaque one's is "null"). The engine
// runs it in the document shown when it arrives; every document committed
// after that is asked again.
void check_document(Popup& popup, WebKitWebView* webview)
{
    popup.verified = false;
    static constexpr char read_origin[] = "self.origin";
    webkit_web_view_evaluate_javascript(webview, read_origin, -1, origin_world, nullptr, nullptr, on_origin_read,
                                        new OriginQuestion { popup.shared_from_this(), ++popup.checks });
}

void on_ready_to_show(WebKitWebView* webview, gpointer data)
{
    support::assert_main_thread();
    auto& popup = *static_cast<Popup*>(data);
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(webview), &popup.features);
    popup.ready = true;
    if (popup.deciding == DecidingDocument::Initial && !popup.committed)
        check_document(popup, webview);
    else
        show_when_ready(popup);
}

void on_title(WebKitWebView* webview, GParamSpec*, gpointer data)
{
    support::assert_main_thread();
    set_title(*static_cast<Popup*>(data), webview);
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

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer data)
{
    support::assert_main_thread();
    if (event != WEBKIT_LOAD_COMMITTED)
        return;
    auto& popup = *static_cast<Popup*>(data);
    popup.committed = true;
    check_document(popup, webview);
}

// A first navigation that another replaced (a script that set the window's
// address again, a second click on a link aimed at the same window) ends as
// cancelled while the next goes on. The engine reports the cancellation
// before the next load starts, so the pop-up gives it a moment; one still
// waiting for its first page after that has nothing coming.
constexpr guint replaced_navigation_grace_ms = 1000;

struct StillLoading {
    support::GWeakPtr<WebKitWebView> view;
    std::shared_ptr<Popup> popup;
};

void close_unless_loading(WebKitWebView* webview, Popup& popup)
{
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, replaced_navigation_grace_ms,
        [](gpointer data) -> gboolean {
            auto& waiting = *static_cast<StillLoading*>(data);
            auto view = waiting.view.lock();
            if (view && !waiting.popup->committed && !webkit_web_view_is_loading(view.get()))
                close_later(waiting.popup->window);
            return G_SOURCE_REMOVE;
        },
        new StillLoading { support::GWeakPtr<WebKitWebView>(webview), popup.shared_from_this() },
        [](gpointer data) { delete static_cast<StillLoading*>(data); });
}

// A first page that turned into a download (a link to a file aimed at a
// new window) fails too, before the engine reports its download, which it
// would drop with the view: the window goes once the download is the
// downloads'.
void close_after_downloads(WebKitWebView* webview, Popup& popup)
{
    auto window = std::make_shared<support::GWeakPtr<GtkWindow>>(popup.window);
    download::after_downloads_reported(webview, [window] {
        if (auto alive = window->lock())
            close_later(alive.get());
    });
}

// A pop-up whose first page never came (unreachable, handed to the desktop,
// refused on its way) would show nothing at all: it closes instead. Once it
// has shown a page, a failure is handled as in window `main`.
gboolean on_load_failed(WebKitWebView* webview, WebKitLoadEvent, gchar*, GError* error, gpointer data)
{
    support::assert_main_thread();
    auto& popup = *static_cast<Popup*>(data);
    if (popup.committed)
        return FALSE;
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED))
        close_unless_loading(webview, popup);
    else
        close_after_downloads(webview, popup);
    return FALSE;
}

void on_window_destroyed(GtkWidget*, gpointer data)
{
    support::assert_main_thread();
    auto& popup = *static_cast<Popup*>(data);
    popup.destroyed = true;
    if (auto windows = popup.windows.lock())
        windows->forget(popup.label);
}

} // namespace

WebKitWebView* PopupWindows::open(WebKitWebView* opener, WebKitNavigationAction* action, navigation::PopupLoad load)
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
    // which no grant names), and while a pop-up is open the shared message
    // handler refuses every call, which it cannot tell apart by sender
    // (see `open_webviews`).
    auto* webview = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(opener));
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // A pop-up's downloads show in its own bar, as `main`'s do, once it
    // shows; until then in its opener's, where the user clicked.
    gtk_container_add(GTK_CONTAINER(window), download::add_download_bar(webview));
    download::lend_download_bar(opener, webview);
    add_find_bar(webview);
    // The registry outlives every pop-up. Ctrl+Q ends the program, as it
    // does in window `main`.
    attach_window_keys(GTK_WINDOW(window), webview, WindowKind::Popup, [registry = &m_registry] {
        if (const auto main = registry->find(config::MainWindowSettings::label))
            gtk_window_close(main->window);
    });
    apply_rendering_mode(webview, m_rendering);

    const std::string label = popup_label(++m_serial);
    std::weak_ptr<PopupWindows> weak = weak_from_this();
    const auto popup = std::make_shared<Popup>();
    popup->windows = weak;
    popup->label = label;
    popup->window = GTK_WINDOW(window);
    popup->webview = webview;
    popup->allowed = &m_allowed;
    measure_opener(GTK_WIDGET(opener), popup->opener, popup->screen);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const auto target = url::Url::parse(uri && *uri ? uri : "about:blank");
    popup->deciding = target ? deciding_document(*target) : DecidingDocument::FirstLoaded;
    // The window shows only once the document it holds is found to be the
    // web app's (popup_document.h); until then it is not even mapped.
    // Before the navigation hook's handler, which may stop the signal.
    support::connect_sharing(webview, "load-failed", G_CALLBACK(on_load_failed), popup);
    // The "decide-policy" handlers, in the order they must run: first the
    // download budget's watch of the navigations the user makes, which only
    // watches; then the navigation policy's, which decides and so stops the
    // signal before any handler after it.
    download::watch_user_navigations(webview);
    navigation::attach_navigation_policy(
        webview, m_allowed,
        [weak](WebKitWebView* from, WebKitNavigationAction* request, navigation::PopupLoad how) {
            auto windows = weak.lock();
            return windows ? windows->open(from, request, how) : nullptr;
        },
        nullptr);
    attach_print_guard(webview);
    support::connect_sharing(webview, "ready-to-show", G_CALLBACK(on_ready_to_show), popup);
    support::connect_sharing(webview, "notify::title", G_CALLBACK(on_title), popup);
    support::connect_sharing(webview, "close", G_CALLBACK(on_close), popup);
    support::connect_sharing(webview, "web-process-terminated", G_CALLBACK(on_web_process_terminated), popup);
    support::connect_sharing(webview, "load-changed", G_CALLBACK(on_load_changed), popup);
    support::connect_sharing(window, "destroy", G_CALLBACK(on_window_destroyed), popup);

    m_open.emplace(label, GTK_WINDOW(window));
    m_registry.add(label, WindowEntry { GTK_WINDOW(window), webview, label });
    if (load == navigation::PopupLoad::ByShell) {
        // Nothing to wait for from the engine: it shows with its first page.
        popup->ready = true;
        webkit_web_view_load_request(webview, webkit_navigation_action_get_request(action));
    }
    return webview;
}

void PopupWindows::forget(const std::string& label)
{
    m_open.erase(label);
    m_registry.remove(label);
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

} // namespace zelvani::windows
