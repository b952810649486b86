#include "download/script_download_budget_gtk.h"

#include "download/script_download_budget.h"
#include "support/page_console_gtk.h"
#include "support/real_presses_gtk.h"
#include "support/run_on_main_glib.h"

#include <chrono>
#include <optional>

namespace zelvani::download {

namespace {

// The user's when a navigation with the user's gesture fetched it and a
// press of the view, made by the time that navigation began, is left to
// vouch for it: one click whose handler sets a timer for each of twenty
// downloads asked for one.
Trigger trigger_of(UserNavigations& user_navigations, WebKitWebView* webview, WebKitDownload* download)
{
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const auto started = uri ? user_navigations.take(uri, UserNavigations::Clock::now()) : std::nullopt;
    if (started && support::real_presses_of(GTK_WIDGET(webview)).take(*started))
        return Trigger::UserGesture;
    return Trigger::Script;
}

void tell_page_of_dropped_download(WebKitWebView* webview)
{
    static_assert(ScriptDownloadBudget::burst == 3 && ScriptDownloadBudget::interval == std::chrono::minutes(2),
                  "the console line names the budget");
    support::warn_in_page_console(webview,
                                  "Download cancelled: without the user asking, scripts may start at most "
                                  "3 downloads in this window at once, then one every two minutes.");
}

// Only watches: notes the navigations the user makes, and decides nothing.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    support::assert_main_thread();
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto& user_navigations = *static_cast<UserNavigations*>(data);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (!webkit_navigation_action_is_user_gesture(action))
        return FALSE;
    if (const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)))
        user_navigations.note(uri, UserNavigations::Clock::now());
    return FALSE;
}

} // namespace

ScriptDownloads::ScriptDownloads(WebKitWebView* webview, std::shared_ptr<ScriptDownloadBudget> budget)
    : m_webview(webview),
      m_budget(std::move(budget))
{
    support::assert_main_thread();
    // A download is the user's only with a press the toolkit saw here.
    support::real_presses_of(GTK_WIDGET(webview));
    m_handlers.connect(webview, "decide-policy", G_CALLBACK(on_decide_policy), &m_user_navigations);
}

bool ScriptDownloads::admit(WebKitDownload* download)
{
    support::assert_main_thread();
    if (m_budget->admit(trigger_of(m_user_navigations, m_webview, download), ScriptDownloadBudget::Clock::now()))
        return true;
    webkit_download_cancel(download);
    tell_page_of_dropped_download(m_webview);
    return false;
}

} // namespace zelvani::download
