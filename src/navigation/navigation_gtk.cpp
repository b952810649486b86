#include "navigation/navigation_gtk.h"

#include "download/downloads_gtk.h"
#include "download/response_handling.h"
#include "navigation/connect_navigation.h"
#include "navigation/frame_navigation.h"
#include "navigation/launch_budget.h"
#include "navigation/load_failure.h"
#include "navigation/main_frame_clicks_gtk.h"
#include "navigation/new_window.h"
#include "navigation/redirect_memo.h"
#include "navigation/retry_page_gtk.h"
#include "opener/spawn_detached_glib.h"
#include "opener/system_opener.h"
#include "origins/allowed.h"
#include "support/gobject_ptr_glib.h"
#include "support/real_presses_gtk.h"
#include "support/run_on_main_glib.h"

#include <memory>

namespace zelvani::navigation {

// What the navigation handlers of one web view work with: the allowed
// origins, and the budget of launches of the desktop handler, which every
// path that hands an address over draws on.
struct HookState {
    const origins::Allowed& allowed;
    PopupOpener open_popup;
    std::shared_ptr<NavigationFilter> filter;
    LaunchBudget launches;
    NavigationStarts gestures;
    RedirectMemo redirects;
    MainFrameClicks clicks;
    ConnectNavigation connect;
};

namespace {

// The start page waits for the navigation `connect` asked for; when that
// ends anywhere but in the window, the page would wait for ever.
void note_main_frame_end(HookState& hook, WebKitWebView* webview, NavigationEnd end)
{
    if (hook.connect.must_show_retry(end))
        show_retry_page(webview, RetryReason::Unreachable);
}

// A launch is the user's only when it uses up a press the toolkit saw in
// this very view: a pop-up's clicks are its own, not `main`'s.
void open_externally(HookState& hook, WebKitWebView* webview, const url::Url& target, Gesture gesture,
                     LaunchBudget::Clock::time_point started)
{
    if (hook.launches.try_launch(gesture, started, support::real_presses_of(GTK_WIDGET(webview)),
                                 LaunchBudget::Clock::now()))
        opener::open_with_default_handler(target.href(), opener::spawn_detached);
}

Gesture gesture_of(WebKitNavigationAction* action)
{
    return webkit_navigation_action_is_user_gesture(action) ? Gesture::User : Gesture::None;
}

// For an address handed over after its start, when the engine no longer
// says how it started. A form posted there opens nothing: its fields cannot
// follow, and the address alone is not what the user sent. Returns how the
// navigation ended.
NavigationEnd open_externally_later(HookState& hook, WebKitWebView* webview, const url::Url& target)
{
    const NavigationStart start = hook.gestures.take(target.href(), NavigationStarts::Clock::now());
    if (start.method != RequestMethod::Get)
        return NavigationEnd::Refused;
    open_externally(hook, webview, target, start.gesture, start.at);
    return NavigationEnd::HandedOver;
}

const origins::Allowed& allowed_origins(const HookState& hook)
{
    return hook.allowed;
}

RequestMethod method_of(WebKitURIRequest* request)
{
    const char* method = webkit_uri_request_get_http_method(request);
    return !method || g_ascii_strcasecmp(method, "GET") == 0 ? RequestMethod::Get : RequestMethod::Other;
}

// The one road of every request for a new window, whichever way the engine
// reports it. Returns the pop-up's new web view, or null when none opens.
WebKitWebView* open_new_window(HookState& hook, WebKitWebView* opener, WebKitNavigationAction* action, PopupLoad load)
{
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    // A window opened without an address starts blank.
    const auto target = url::Url::parse(uri && *uri ? uri : "about:blank");
    if (!target)
        return nullptr;
    switch (decide_new_window(*target, method_of(request), allowed_origins(hook))) {
    case NewWindowAction::OpenExternally:
        open_externally(hook, opener, *target, gesture_of(action), LaunchBudget::Clock::now());
        return nullptr;
    case NewWindowAction::OpenPopup: {
        // The press that asked for it is spent: it cannot also vouch for a
        // launch the page starts next.
        support::real_presses_of(GTK_WIDGET(opener)).take(support::RealPresses::Clock::now());
        return hook.open_popup ? hook.open_popup(opener, action, load) : nullptr;
    }
    case NewWindowAction::OpenNothing:
        return nullptr;
    }
    return nullptr;
}

gboolean decide_navigation_action(HookState& hook, WebKitWebView* webview, WebKitNavigationPolicyDecision* decision)
{
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const auto target = url::Url::parse(uri ? uri : "");
    if (!target) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    }
    // The engine reports a Ctrl-, Shift- or middle-click on a link as a
    // navigation of the link's own frame; the user asked for a new window.
    if (webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
        const guint modifiers = webkit_navigation_action_get_modifiers(action);
        const LinkClick click { .button = webkit_navigation_action_get_mouse_button(action),
                                .ctrl = (modifiers & GDK_CONTROL_MASK) != 0,
                                .shift = (modifiers & GDK_SHIFT_MASK) != 0 };
        if (asks_for_new_window(click)) {
            webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
            open_new_window(hook, webview, action, PopupLoad::ByShell);
            return TRUE;
        }
    }
    // WebKitGTK 4.1 does not say here whether the navigation is the main
    // frame's or a frame's; see frame_navigation.h for how that is settled.
    switch (decide_before_frame_known(*target, allowed_origins(hook))) {
    case EarlyDecision::AwaitFrame:
        // A link the user clicked in the top document is known to be the
        // main frame's now. Handing it over before it starts spares the
        // page what starting a main-frame navigation does to it (the engine
        // stops the page's pending requests) and the foreign site a request.
        if (hook.clicks.take(*target, MainFrameClicks::Clock::now())) {
            open_externally(hook, webview, *target, Gesture::User, LaunchBudget::Clock::now());
            webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
            return TRUE;
        }
        if (webkit_navigation_action_is_redirect(action))
            hook.redirects.note(*target, RedirectMemo::Clock::now());
        hook.gestures.note(target->href(),
                           { gesture_of(action), method_of(webkit_navigation_action_get_request(action)) },
                           NavigationStarts::Clock::now());
        webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    case EarlyDecision::Allow:
        webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    case EarlyDecision::Refuse:
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    }
    return FALSE;
}

bool is_attachment(WebKitURIResponse* response)
{
    SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    if (!headers)
        return false;
    g_autofree char* disposition = nullptr;
    g_autoptr(GHashTable) parameters = nullptr;
    const bool found = soup_message_headers_get_content_disposition(headers, &disposition, &parameters);
    return found && disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
}

gboolean decide_response(HookState& hook, WebKitWebView* webview, WebKitResponsePolicyDecision* decision)
{
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
    const auto target = url::Url::parse(uri ? uri : "");
    // The engine's own flag: this response would replace the main frame's
    // document. It is set by the engine for the main resource of the top
    // frame alone, so a frame can never pass for the main frame here.
    const bool main_frame = webkit_response_policy_decision_is_main_frame_main_resource(decision);
    const NavigationAction verdict = target ? navigation::decide_response(*target, main_frame, allowed_origins(hook))
                                            : NavigationAction::Refuse;
    switch (verdict) {
    case NavigationAction::Allow:
        // What may load is shown, or saved when it is an attachment or
        // something the engine cannot show; saving leaves the page as it is.
        switch (download::handle_response(webkit_response_policy_decision_is_mime_type_supported(decision),
                                          is_attachment(webkit_response_policy_decision_get_response(decision)))) {
        case download::ResponseHandling::Show:
            webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
            return TRUE;
        case download::ResponseHandling::Download:
            download::download_response(webview, decision);
            // The window stays where it was, as after a hand-over: a start
            // page waiting for its web app must offer the retry instead.
            if (main_frame)
                note_main_frame_end(hook, webview, NavigationEnd::HandedOver);
            return TRUE;
        }
        return FALSE;
    case NavigationAction::OpenExternally:
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        note_main_frame_end(hook, webview, open_externally_later(hook, webview, *target));
        return TRUE;
    case NavigationAction::Refuse:
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        if (main_frame)
            note_main_frame_end(hook, webview, NavigationEnd::Refused);
        return TRUE;
    }
    return FALSE;
}

gboolean on_decide_policy(WebKitWebView* webview, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data)
{
    support::assert_main_thread();
    auto& hook = *static_cast<HookState*>(data);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return decide_navigation_action(hook, webview, WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return decide_response(hook, webview, WEBKIT_RESPONSE_POLICY_DECISION(decision));
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        // Let the engine go on to "create", which every new window passes
        // (window.open included, which skips this decision): decided there.
        break;
    }
    return FALSE;
}

// A window.open, a link or form aimed at a new window. The engine has
// already applied its own pop-up blocking: without a user gesture,
// window.open does not get here.
GtkWidget* on_create(WebKitWebView* webview, WebKitNavigationAction* action, gpointer data)
{
    support::assert_main_thread();
    return GTK_WIDGET(open_new_window(*static_cast<HookState*>(data), webview, action, PopupLoad::ByEngine));
}

// The engine's code for a load its content rules stopped; the 4.1 headers
// name no constant for it.
constexpr int blocked_by_content_rules = 104;

LoadErrorKind classify(const GError* error)
{
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)
        || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return LoadErrorKind::Cancelled;
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return LoadErrorKind::Interrupted;
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, blocked_by_content_rules))
        return LoadErrorKind::Blocked;
    if (error->domain == WEBKIT_POLICY_ERROR
        || g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL)
        || g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST))
        return LoadErrorKind::Unloadable;
    if (error->domain == WEBKIT_PLUGIN_ERROR || error->domain == WEBKIT_DOWNLOAD_ERROR)
        return LoadErrorKind::Other;
    // Everything else comes from the network stack (the engine's network
    // errors, GIO, name resolution, TLS, the HTTP library), whose domains
    // vary with the transport.
    return LoadErrorKind::Network;
}

// The engine reports here only failures of the main frame (frames fail
// quietly), which is what makes a failure proof of a main-frame navigation.
gboolean on_load_failed(WebKitWebView* webview, WebKitLoadEvent, gchar* failing_uri, GError* error, gpointer data)
{
    support::assert_main_thread();
    auto& hook = *static_cast<HookState*>(data);
    const auto failing = url::Url::parse(failing_uri ? failing_uri : "");
    if (!failing || !error)
        return FALSE;
    const LoadErrorKind kind = classify(error);
    const NavigationEnd end = kind == LoadErrorKind::Cancelled ? NavigationEnd::Cancelled : NavigationEnd::Failed;
    switch (decide_load_failure(*failing, kind, allowed_origins(hook))) {
    case LoadFailureAction::KeepPage:
        if (!hook.connect.must_show_retry(end))
            return FALSE;
        show_retry_page(webview, RetryReason::Unreachable);
        return TRUE;
    case LoadFailureAction::OpenExternally:
        note_main_frame_end(hook, webview, open_externally_later(hook, webview, *failing));
        return TRUE; // no error page: the window stays on its page
    case LoadFailureAction::OpenRedirectTarget:
        if (auto target = hook.redirects.take(RedirectMemo::Clock::now()))
            note_main_frame_end(hook, webview, open_externally_later(hook, webview, *target));
        else
            note_main_frame_end(hook, webview, NavigationEnd::Refused);
        return TRUE;
    case LoadFailureAction::StayPut:
        note_main_frame_end(hook, webview, NavigationEnd::Refused);
        return TRUE;
    case LoadFailureAction::ShowRetryState:
        hook.connect.must_show_retry(end);
        show_retry_page(webview, RetryReason::Unreachable);
        return TRUE;
    }
    return FALSE;
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer data)
{
    support::assert_main_thread();
    if (event == WEBKIT_LOAD_COMMITTED)
        note_main_frame_end(*static_cast<HookState*>(data), webview, NavigationEnd::Committed);
}

} // namespace

NavigationHook::NavigationHook(WebKitWebView* webview, const origins::Allowed& allowed, PopupOpener open_popup,
                               std::shared_ptr<NavigationFilter> filter)
    : m_webview(webview),
      m_state(std::make_shared<HookState>(allowed, std::move(open_popup), std::move(filter)))
{
    support::assert_main_thread();
    m_handlers.connect(webview, "decide-policy", G_CALLBACK(on_decide_policy), m_state.get());
    m_handlers.connect(webview, "create", G_CALLBACK(on_create), m_state.get());
    m_handlers.connect(webview, "load-failed", G_CALLBACK(on_load_failed), m_state.get());
    m_handlers.connect(webview, "load-changed", G_CALLBACK(on_load_changed), m_state.get());
    // The click watcher sits on the content manager, which pop-ups share:
    // it keeps its share of the clicks for as long as it watches.
    watch_main_frame_clicks(webview, std::shared_ptr<MainFrameClicks>(m_state, &m_state->clicks));
}

NavigationHook::~NavigationHook() = default;

void NavigationHook::load_connect_address(const std::string& address)
{
    support::assert_main_thread();
    m_state->connect.started();
    if (!m_state->filter) {
        webkit_web_view_load_uri(m_webview, address.c_str());
        return;
    }
    // The filter still stops the server's pages as it did before this
    // connection; the load waits until it lets them through.
    auto weak = std::make_shared<support::GWeakPtr<WebKitWebView>>(m_webview);
    m_state->filter->update(allowed_origins(*m_state).snapshot(), [weak, address] {
        if (auto view = weak->lock())
            webkit_web_view_load_uri(view.get(), address.c_str());
    });
}

} // namespace zelvani::navigation
