#include "app/navigation_gtk.h"

#include "app/allowed.h"
#include "app/navigation_policy.h"
#include "opener/system_opener.h"
#include "support/run_on_main.h"

namespace zelvani::app {

namespace {

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data)
{
    // Responses and requests for new windows keep the engine's default
    // handling; only navigations of this view are ours to judge.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION)
        return FALSE;

    auto& application = *static_cast<Application*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const auto target = url::Url::parse(uri ? uri : "");
    if (!target) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }

    switch (decide_navigation(*target, *application.state().get<Allowed>())) {
    case NavigationAction::Allow:
        webkit_policy_decision_use(decision);
        return TRUE;
    case NavigationAction::OpenExternally:
        opener::open_with_default_handler(target->href(), opener::spawn_detached);
        webkit_policy_decision_ignore(decision);
        return TRUE;
    case NavigationAction::Refuse:
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    return FALSE;
}

} // namespace

void attach_navigation_policy(WebKitWebView* webview, Application& application)
{
    support::assert_main_thread();
    g_signal_connect(webview, "decide-policy", G_CALLBACK(on_decide_policy), &application);
}

} // namespace zelvani::app
