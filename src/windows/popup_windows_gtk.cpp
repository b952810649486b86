#include "windows/popup_windows_gtk.h"

#include "config/window_settings.h"
#include "support/page_console_gtk.h"
#include "support/run_on_main_glib.h"
#include "windows/popup_rules.h"

#include <string>
#include <vector>

namespace zelvani::windows {

namespace {

void on_window_destroyed(GtkWidget* window, gpointer data)
{
    support::assert_main_thread();
    static_cast<PopupWindows*>(data)->forget(GTK_WINDOW(window));
}

} // namespace

WebKitWebView* PopupWindows::open(WebAppView& opener, WebKitNavigationAction* action, navigation::PopupLoad load)
{
    support::assert_main_thread();
    if (m_open.size() >= static_cast<std::size_t>(max_open_popups)) {
        support::warn_in_page_console(opener.webview(), popup_limit_text);
        return nullptr;
    }
    // The engine runs a page opened by script on its opener's content
    // manager whatever manager the new view names, so the pop-up's pages get
    // the opener's page scripts, whose metadata names window `main`. The
    // grants do not follow: a call through the "ipc" scheme is judged by the
    // view it comes from (a pop-up's label, which no grant names), and while
    // a pop-up is open the shared message handler refuses every call, which
    // it cannot tell apart by sender (see `open_webviews`).
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    const std::string label = popup_label(++m_serial);
    // The registry outlives every pop-up. Ctrl+Q ends the program, as it
    // does in window `main`.
    const ViewServices services { m_allowed, m_rendering,
                                  [this](WebAppView& from, WebKitNavigationAction* request, navigation::PopupLoad how) {
                                      return open(from, request, how);
                                  },
                                  [registry = &m_registry] {
                                      if (const auto main = registry->find(config::MainWindowSettings::label))
                                          gtk_window_close(main->window);
                                  } };
    auto view = WebAppView::for_popup(GTK_WINDOW(window), services, PopupViewParts { opener, action, load });
    WebKitWebView* webview = view->webview();
    g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), this);
    m_registry.add(label, WindowEntry { GTK_WINDOW(window), webview, label, view.get() });
    m_open.emplace(GTK_WINDOW(window), Open { label, std::move(view) });
    if (load == navigation::PopupLoad::ByShell)
        webkit_web_view_load_request(webview, webkit_navigation_action_get_request(action));
    return webview;
}

void PopupWindows::forget(GtkWindow* window)
{
    const auto found = m_open.find(window);
    if (found == m_open.end())
        return;
    m_registry.remove(found->second.label);
    m_open.erase(found);
}

void PopupWindows::close_all()
{
    support::assert_main_thread();
    std::vector<GtkWindow*> windows;
    for (const auto& [window, open] : m_open)
        windows.push_back(window);
    for (GtkWindow* window : windows)
        gtk_widget_destroy(GTK_WIDGET(window));
}

std::vector<WebKitWebView*> PopupWindows::open_webviews() const
{
    std::vector<WebKitWebView*> views;
    for (const auto& [window, open] : m_open)
        views.push_back(open.view->webview());
    return views;
}

} // namespace zelvani::windows
