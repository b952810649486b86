#include "app/navigation_gtk.h"

#include "app/frame_navigation.h"
#include "app/launch_rate_limit.h"
#include "app/load_failure.h"
#include "app/main_frame_clicks_gtk.h"
#include "app/recovery_gtk.h"
#include "connect/allowed.h"
#include "download/response_handling.h"
#include "opener/spawn_detached_glib.h"
#include "opener/system_opener.h"
#include "support/run_on_main_glib.h"
#include "support/signal_glib.h"

#include <memory>

namespace zelvani::app {

namespace {

// What the navigation handlers of one web view share: the application, and
// the limit on launches of the desktop handler, which both the response and
// the failure path draw on.
struct NavigationHook {
    Application& application;
    LaunchRateLimit launches = default_launch_rate_limit();
    MainFrameClicks clicks;
};

void open_externally(NavigationHook& hook, const url::Url& target)
{
    if (hook.launches.try_launch(LaunchRateLimit::Clock::now()))
        opener::open_with_default_handler(target.href(), opener::spawn_detached);
}

// The application registers the list at start-up; were it ever missing, no
// remote origin counts as allowed rather than the shell crashing.
const connect::Allowed& allowed_origins(const NavigationHook& hook)
{
    static const connect::Allowed none;
    const connect::Allowed* allowed = hook.application.state().get<connect::Allowed>();
    return allowed ? *allowed : none;
}

gboolean decide_navigation_action(NavigationHook& hook, WebKitNavigationPolicyDecision* decision)
{
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const auto target = url::Url::parse(uri ? uri : "");
    if (!target) {
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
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
            open_externally(hook, *target);
            webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
            return TRUE;
        }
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
    char* disposition = nullptr;
    GHashTable* parameters = nullptr;
    const bool found = soup_message_headers_get_content_disposition(headers, &disposition, &parameters);
    const bool attachment = found && disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
    g_free(disposition);
    if (parameters)
        g_hash_table_destroy(parameters);
    return attachment;
}

gboolean decide_response(NavigationHook& hook, WebKitResponsePolicyDecision* decision)
{
    const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
    const auto target = url::Url::parse(uri ? uri : "");
    // The engine's own flag: this response would replace the main frame's
    // document. It is set by the engine for the main resource of the top
    // frame alone, so a frame can never pass for the main frame here.
    const bool main_frame = webkit_response_policy_decision_is_main_frame_main_resource(decision);
    const NavigationAction verdict = target ? app::decide_response(*target, main_frame, allowed_origins(hook))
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
            webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
            return TRUE;
        }
        return FALSE;
    case NavigationAction::OpenExternally:
        open_externally(hook, *target);
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    case NavigationAction::Refuse:
        webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
        return TRUE;
    }
    return FALSE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    support::assert_main_thread();
    auto& hook = *static_cast<NavigationHook*>(data);
    switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
        return decide_navigation_action(hook, WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
        return decide_response(hook, WEBKIT_RESPONSE_POLICY_DECISION(decision));
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
        break; // requests for new windows keep the engine's default handling
    }
    return FALSE;
}

LoadErrorKind classify(const GError* error)
{
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)
        || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return LoadErrorKind::Cancelled;
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        return LoadErrorKind::Interrupted;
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
    auto& hook = *static_cast<NavigationHook*>(data);
    const auto failing = url::Url::parse(failing_uri ? failing_uri : "");
    if (!failing || !error)
        return FALSE;
    switch (decide_load_failure(*failing, classify(error), allowed_origins(hook))) {
    case LoadFailureAction::KeepPage:
        return FALSE;
    case LoadFailureAction::OpenExternally:
        open_externally(hook, *failing);
        return TRUE; // no error page: the window stays on its page
    case LoadFailureAction::ShowRetryState:
        show_retry_page(webview, RetryReason::Unreachable);
        return TRUE;
    }
    return FALSE;
}

} // namespace

void attach_navigation_policy(WebKitWebView* webview, Application& application)
{
    support::assert_main_thread();
    // Every handler holds a share of the hook, so it lives as long as the
    // last of them, whichever object that handler is connected to.
    const auto hook = std::make_shared<NavigationHook>(application, default_launch_rate_limit(), MainFrameClicks {});
    support::connect_sharing(webview, "decide-policy", G_CALLBACK(on_decide_policy), hook);
    support::connect_sharing(webview, "load-failed", G_CALLBACK(on_load_failed), hook);
    watch_main_frame_clicks(webview, std::shared_ptr<MainFrameClicks>(hook, &hook->clicks));
}

} // namespace zelvani::app
