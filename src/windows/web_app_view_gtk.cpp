#include "windows/web_app_view_gtk.h"

#include "support/run_on_main_glib.h"
#include "windows/rendering_mode_gtk.h"
#include "windows/start_page_history_gtk.h"

#include <utility>

namespace zelvani::windows {

namespace {

// The box the bars and the view fill the window with: the download bar's
// around the view, the question bar's around that when there is one.
GtkWidget* filling(download::DownloadBar& downloads, std::optional<permissions::QuestionBar>& questions)
{
    return questions ? questions->widget() : downloads.widget();
}

// The filter that stops main-frame navigations the window may not show
// before they send anything, set up for what is allowed now (nothing,
// until the first connection).
std::shared_ptr<navigation::NavigationFilter> navigation_filter(WebKitWebView* webview, const origins::Allowed& allowed,
                                                                const std::optional<MainViewParts>& main)
{
    if (!main || main->filter_folder.empty())
        return nullptr;
    auto filter = std::make_shared<navigation::NavigationFilter>(webkit_web_view_get_user_content_manager(webview),
                                                                 main->filter_folder);
    filter->update(allowed.snapshot(), nullptr);
    return filter;
}

} // namespace

WebAppView::WebAppView(GtkWindow* window, WebKitWebView* webview, const ViewServices& services, WindowKind kind,
                       WebAppView* opener, std::optional<MainViewParts> main, std::optional<PopupViewParts> popup)
    : m_window(window),
      m_webview(webview),
      m_download_bar(webview),
      m_question_bar(main ? std::optional<permissions::QuestionBar>(std::in_place, m_download_bar.widget())
                          : std::nullopt),
      m_find_bar(webview),
      m_hang_bar(webview),
      m_prints(webview, opener ? opener->m_prints.budget() : std::make_shared<PrintBudget>()),
      m_keys(window, webview, kind, m_find_bar, m_prints,
             kind == WindowKind::Main ? std::function<void()>([window] { gtk_window_close(window); })
                                      : services.close_main),
      m_showing(popup ? std::optional<PopupShowing>(std::in_place, window, webview, popup->opener.webview(),
                                                    popup->action, popup->load, services.allowed,
                                                    [this] { m_lent_bar.reset(); })
                      : std::nullopt),
      m_downloads(webview, opener ? opener->m_downloads.budget() : std::make_shared<download::ScriptDownloadBudget>()),
      m_navigation(
          webview, services.allowed,
          [this, make = services.open_popup](WebKitWebView*, WebKitNavigationAction* action,
                                             navigation::PopupLoad load) { return make(*this, action, load); },
          navigation_filter(webview, services.allowed, main))
{
    support::assert_main_thread();
    gtk_container_add(GTK_CONTAINER(window), filling(m_download_bar, m_question_bar));
    apply_rendering_mode(webview, services.rendering);
    if (popup) {
        // Until it shows, the user has seen nothing of it: its downloads
        // show where the user clicked.
        auto place = popup->opener.download_place();
        m_lent_bar.emplace(place.shown_in.bar, place.shown_in.webview);
    }
    if (main) {
        m_documents.emplace(webview, services.allowed);
        m_recovery.emplace(webview);
        keep_start_page_out_of_history_cache(webview);
        m_questions.emplace(webview, *m_question_bar, services.allowed, main->answers_file);
    }
}

WebAppView::~WebAppView() = default;

std::expected<std::unique_ptr<WebAppView>, std::string> WebAppView::for_main(GtkWindow* window,
                                                                             const ViewServices& services,
                                                                             MainViewParts main)
{
    support::assert_main_thread();
    // A plain web view on the engine's default context, whose website data
    // (with the cookie store of website_data_gtk.cpp) lives where the engine
    // puts it for this program.
    auto* webview = WEBKIT_WEB_VIEW(webkit_web_view_new());
    auto* bridge = &main.bridge;
    const bridge::CallSite site = main.site;
    bridge::SharingViews sharing = std::move(main.sharing);
    std::unique_ptr<WebAppView> view(
        new WebAppView(window, webview, services, WindowKind::Main, nullptr, std::move(main), std::nullopt));
    if (auto attached = bridge::attach_bridge(webview, *bridge, site, std::move(sharing)); !attached)
        return std::unexpected(attached.error());
    return view;
}

std::unique_ptr<WebAppView> WebAppView::for_popup(GtkWindow* window, const ViewServices& services, PopupViewParts popup)
{
    support::assert_main_thread();
    // The related view shares the opener's web process, website data,
    // settings and content manager, so `window.opener` and `postMessage`
    // work both ways and a sign-in's cookies are the app's.
    auto* webview = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(popup.opener.webview()));
    WebAppView& opener = popup.opener;
    return std::unique_ptr<WebAppView>(
        new WebAppView(window, webview, services, WindowKind::Popup, &opener, std::nullopt, popup));
}

download::DownloadPlace WebAppView::download_place()
{
    if (m_lent_bar) {
        auto bar = m_lent_bar->bar.lock();
        auto webview = m_lent_bar->webview.lock();
        if (bar && webview)
            return { &m_downloads, { bar.get(), webview.get() } };
    }
    return { &m_downloads, { m_download_bar.bar().get(), m_webview } };
}

} // namespace zelvani::windows
