#include "windows/popup_windows_gtk.h"

#include "config/window_settings.h"
#include "download/download_bar_gtk.h"
#include "download/downloads_gtk.h"
#include "download/script_download_budget_gtk.h"
#include "origins/allowed.h"
#include "support/async_completion_glib.h"
#include "support/gobject_ptr_glib.h"
#include "support/main_loop_later_glib.h"
#include "support/page_console_gtk.h"
#include "support/run_on_main_glib.h"
#include "support/script_string_gtk.h"
#include "support/signal_glib.h"
#include "windows/find_bar_gtk.h"
#include "windows/hang_bar_gtk.h"
#include "windows/popup_document.h"
#include "windows/popup_life.h"
#include "windows/popup_rules.h"
#include "windows/print_gtk.h"
#include "windows/rendering_mode_gtk.h"
#include "windows/window_keys_gtk.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace zelvani::windows {

namespace {

// What one pop-up's handlers share: its parts, and its life
// (popup_life.h), which decides what each signal does.
struct Popup : std::enable_shared_from_this<Popup> {
    Popup(DecidingDocument deciding, PopupLife::Opener made_by) : life(deciding, made_by) {}

    std::weak_ptr<PopupWindows> windows;
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* webview = nullptr; // the window's own
    // The opener's window and the work area of its screen, as they were
    // when the engine asked for the pop-up.
    WindowBox opener;
    WindowBox screen;
    const origins::Allowed* allowed = nullptr;
    GdkRectangle features {};
    PopupLife life;
};

// A world of the shell's own, which no page script can reach (see below).
constexpr const char* origin_world = "zelvani-popup-origin";

// Destroyed from a main-loop source: the engine reports crashes and
// failures, and asks for "close", from inside its own machinery.
void close_later(GtkWindow* window)
{
    support::run_later_while_alive<GtkWidget>(GTK_WIDGET(window), std::chrono::milliseconds::zero(), gtk_widget_destroy,
                                              G_PRIORITY_DEFAULT_IDLE);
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
    gtk_window_set_title(popup.window, popup_title(title ? title : "", popup.life.origin()).c_str());
}

void carry_out(Popup& popup, PopupAction action);

// The answer to the question numbered `serial` among the pop-up's questions.
void on_origin_read(Popup& popup, unsigned serial, GObject* source, GAsyncResult* result)
{
    support::assert_main_thread();
    std::string origin = support::finish_script_string(WEBKIT_WEB_VIEW(source), result).value_or("");
    // Not knowing is not allowing: a view that could not answer closes too.
    const bool may_show = popup.allowed && popup_may_show(origin, *popup.allowed);
    carry_out(popup, popup.life.origin_read(serial, std::move(origin), may_show));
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
void ask_origin(Popup& popup)
{
    static constexpr char read_origin[] = "self.origin";
    const auto answered = support::on_completion(
        [held = popup.shared_from_this(), serial = popup.life.question()](GObject* source, GAsyncResult* result) {
            on_origin_read(*held, serial, source, result);
        });
    webkit_web_view_evaluate_javascript(popup.webview, read_origin, -1, origin_world, nullptr, nullptr,
                                        answered.callback, answered.data);
}

void on_ready_to_show(WebKitWebView* webview, gpointer data)
{
    support::assert_main_thread();
    auto& popup = *static_cast<Popup*>(data);
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(webview), &popup.features);
    carry_out(popup, popup.life.ready_to_show());
}

void on_title(WebKitWebView* webview, GParamSpec*, gpointer data)
{
    support::assert_main_thread();
    set_title(*static_cast<Popup*>(data), webview);
}

void on_close(WebKitWebView*, gpointer data)
{
    support::assert_main_thread();
    auto& popup = *static_cast<Popup*>(data);
    carry_out(popup, popup.life.close_requested());
}

// The web process is shared with window `main`, which shows its own retry
// page; a pop-up has nothing to come back to, and a dead one would stay
// blank.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data)
{
    support::assert_main_thread();
    auto& popup = *static_cast<Popup*>(data);
    carry_out(popup, popup.life.close_requested());
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    support::assert_main_thread();
    if (event != WEBKIT_LOAD_COMMITTED)
        return;
    auto& popup = *static_cast<Popup*>(data);
    carry_out(popup, popup.life.committed());
}

// The grace a first navigation that another replaced gets (popup_life.h).
void wait_for_grace(Popup& popup)
{
    const auto left = popup.life.grace_deadline() - PopupLife::Clock::now();
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    support::run_later_while_alive<WebKitWebView>(
        popup.webview, std::chrono::milliseconds(ms), [waiting = popup.shared_from_this()](WebKitWebView* view) {
            carry_out(*waiting, waiting->life.grace_over(PopupLife::Clock::now(), webkit_web_view_is_loading(view)));
        });
}

// A first page that turned into a download (a link to a file aimed at a
// new window) fails too, before the engine reports its download, which it
// would drop with the view: the window goes once the download is the
// downloads'.
void wait_for_downloads(Popup& popup)
{
    download::after_downloads_reported(popup.webview, [weak = std::weak_ptr<Popup>(popup.shared_from_this())] {
        if (const auto alive = weak.lock())
            carry_out(*alive, alive->life.downloads_reported());
    });
}

void carry_out(Popup& popup, PopupAction action)
{
    switch (action) {
    case PopupAction::Nothing:
        return;
    case PopupAction::AskOrigin:
        ask_origin(popup);
        return;
    case PopupAction::Show:
        set_title(popup, popup.webview);
        show_popup(popup);
        return;
    case PopupAction::Retitle:
        set_title(popup, popup.webview);
        return;
    case PopupAction::WaitForGrace:
        wait_for_grace(popup);
        return;
    case PopupAction::WaitForDownloads:
        wait_for_downloads(popup);
        return;
    case PopupAction::Close:
        close_later(popup.window);
        return;
    }
}

// A pop-up whose first page never came (unreachable, handed to the desktop,
// refused on its way) would show nothing at all: it closes instead. Once it
// has shown a page, a failure is handled as in window `main`.
gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data)
{
    support::assert_main_thread();
    auto& popup = *static_cast<Popup*>(data);
    const bool cancelled = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
    carry_out(popup, popup.life.load_failed(cancelled, PopupLife::Clock::now()));
    return FALSE;
}

void on_window_destroyed(GtkWidget*, gpointer data)
{
    support::assert_main_thread();
    auto& popup = *static_cast<Popup*>(data);
    popup.life.destroyed();
    if (auto windows = popup.windows.lock())
        windows->forget(popup.label);
}

} // namespace

WebKitWebView* PopupWindows::open(WebKitWebView* opener, WebKitNavigationAction* action, navigation::PopupLoad load)
{
    support::assert_main_thread();
    if (m_open.size() >= static_cast<std::size_t>(max_open_popups)) {
        support::warn_in_page_console(opener, popup_limit_text);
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
    // Its page shares window `main`'s process: a stop closes the pop-up
    // (on_web_process_terminated) and puts `main` on its retry page.
    attach_hang_bar(webview);
    // The registry outlives every pop-up. Ctrl+Q ends the program, as it
    // does in window `main`.
    attach_window_keys(GTK_WINDOW(window), webview, WindowKind::Popup, [registry = &m_registry] {
        if (const auto main = registry->find(config::MainWindowSettings::label))
            gtk_window_close(main->window);
    });
    apply_rendering_mode(webview, m_rendering);

    const std::string label = popup_label(++m_serial);
    std::weak_ptr<PopupWindows> weak = weak_from_this();
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const auto target = url::Url::parse(uri && *uri ? uri : "about:blank");
    // A pop-up the shell loads has nothing to wait for from the engine: it
    // shows with its first page.
    const auto popup = std::make_shared<Popup>(target ? deciding_document(*target) : DecidingDocument::FirstLoaded,
                                               load == navigation::PopupLoad::ByShell ? PopupLife::Opener::Shell
                                                                                      : PopupLife::Opener::Engine);
    popup->windows = weak;
    popup->label = label;
    popup->window = GTK_WINDOW(window);
    popup->webview = webview;
    popup->allowed = &m_allowed;
    measure_opener(GTK_WIDGET(opener), popup->opener, popup->screen);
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
    if (load == navigation::PopupLoad::ByShell)
        webkit_web_view_load_request(webview, webkit_navigation_action_get_request(action));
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
