#include "windows/popup_showing_gtk.h"

#include "download/downloads_gtk.h"
#include "support/async_completion_glib.h"
#include "support/gobject_ptr_glib.h"
#include "support/main_loop_later_glib.h"
#include "support/page_focus_gtk.h"
#include "support/run_on_main_glib.h"
#include "support/script_string_gtk.h"
#include "windows/popup_document.h"
#include "windows/popup_life.h"
#include "windows/popup_rules.h"

#include <chrono>
#include <memory>
#include <string>

namespace zelvani::windows {

// What one pop-up's handlers share: its parts, and its life
// (popup_life.h), which decides what each signal does.
struct Popup : std::enable_shared_from_this<Popup> {
    Popup(DecidingDocument deciding, PopupLife::Opener made_by) : life(deciding, made_by) {}

    GtkWindow* window = nullptr;
    WebKitWebView* webview = nullptr; // the window's own
    // The opener's window and the work area of its screen, as they were
    // when the engine asked for the pop-up.
    WindowBox opener;
    WindowBox screen;
    const origins::Allowed* allowed = nullptr;
    GdkRectangle features {};
    std::function<void()> shown;
    PopupLife life;
    // Whether the user was last in this window, while it was on screen:
    // the toolkit takes that away as it unmaps a closing window.
    bool in_front = false;
    std::unique_ptr<support::GWeakPtr<WebKitWebView>> opener_view;
};

namespace {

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
// screen, centred on its opener where it named no position.
void show_popup(Popup& popup)
{
    popup.shown();
    const GdkRectangle& features = popup.features;
    const PopupPlacement placement = place_popup({ features.x, features.y, features.width, features.height },
                                                 popup.opener, popup.screen);
    gtk_window_set_default_size(popup.window, placement.box.width, placement.box.height);
    if (placement.positioned)
        gtk_window_move(popup.window, placement.box.x, placement.box.y);
    gtk_widget_show_all(GTK_WIDGET(popup.window));
    gtk_window_present(popup.window);
    // The keyboard and the screen reader start in the pop-up's page.
    support::give_focus_to_page(popup.webview);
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

void on_window_active(GObject* window, GParamSpec*, gpointer data)
{
    if (gtk_widget_get_mapped(GTK_WIDGET(window)))
        static_cast<Popup*>(data)->in_front = gtk_window_is_active(GTK_WINDOW(window));
}

// The keyboard goes back to the page of the window the pop-up was opened
// from (window `main`'s, for a pop-up of the web app's page), with the
// screen reader told of its element, when the user was in the pop-up or
// in that window. A pop-up closing while the user is in another program
// brings nothing forward, so no page takes the keyboard from it by closing
// one.
void focus_opener_page(Popup& popup)
{
    const auto opener = popup.opener_view ? popup.opener_view->lock() : support::GObjectPtr<WebKitWebView> {};
    GtkWidget* top = opener ? gtk_widget_get_toplevel(GTK_WIDGET(opener.get())) : nullptr;
    if (!top || !GTK_IS_WINDOW(top) || gtk_widget_in_destruction(top) || !gtk_widget_get_visible(top))
        return;
    if (popup.in_front)
        gtk_window_present(GTK_WINDOW(top));
    else if (!gtk_window_is_active(GTK_WINDOW(top)))
        return;
    support::give_focus_to_page(opener.get());
}

} // namespace

PopupShowing::PopupShowing(GtkWindow* window, WebKitWebView* webview, WebKitWebView* opener,
                           WebKitNavigationAction* action, navigation::PopupLoad load, const origins::Allowed& allowed,
                           std::function<void()> shown)
{
    support::assert_main_thread();
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const auto target = url::Url::parse(uri && *uri ? uri : "about:blank");
    // A pop-up the shell loads has nothing to wait for from the engine: it
    // shows with its first page.
    m_popup = std::make_shared<Popup>(target ? deciding_document(*target) : DecidingDocument::FirstLoaded,
                                      load == navigation::PopupLoad::ByShell ? PopupLife::Opener::Shell
                                                                             : PopupLife::Opener::Engine);
    m_popup->window = window;
    m_popup->webview = webview;
    m_popup->allowed = &allowed;
    m_popup->shown = std::move(shown);
    measure_opener(GTK_WIDGET(opener), m_popup->opener, m_popup->screen);
    m_popup->opener_view = std::make_unique<support::GWeakPtr<WebKitWebView>>(opener);
    Popup* popup = m_popup.get();
    m_handlers.connect(window, "notify::is-active", G_CALLBACK(on_window_active), popup);
    m_handlers.connect(webview, "load-failed", G_CALLBACK(on_load_failed), popup);
    m_handlers.connect(webview, "ready-to-show", G_CALLBACK(on_ready_to_show), popup);
    m_handlers.connect(webview, "notify::title", G_CALLBACK(on_title), popup);
    m_handlers.connect(webview, "close", G_CALLBACK(on_close), popup);
    m_handlers.connect(webview, "web-process-terminated", G_CALLBACK(on_web_process_terminated), popup);
    m_handlers.connect(webview, "load-changed", G_CALLBACK(on_load_changed), popup);
}

// The work on its way (a question to the document, the grace, the wait for
// downloads) holds a share of the pop-up: it learns that the window is gone.
PopupShowing::~PopupShowing()
{
    m_handlers.disconnect_all();
    m_popup->life.destroyed();
    focus_opener_page(*m_popup);
}

} // namespace zelvani::windows
