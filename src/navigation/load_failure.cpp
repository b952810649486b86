#include "navigation/load_failure.h"

#include "content/local_content.h"
#include "navigation/navigation_policy.h"

namespace zelvani::navigation {

LoadFailureAction decide_load_failure(const url::Url& failing, LoadErrorKind kind, const origins::Allowed& allowed)
{
    // A cancelled load was replaced or stopped on purpose, and a refused one
    // was already dealt with by the policy: neither is the user's problem.
    if (kind == LoadErrorKind::Cancelled || kind == LoadErrorKind::Interrupted)
        return LoadFailureAction::KeepPage;
    switch (decide_navigation(failing, allowed)) {
    case NavigationAction::OpenExternally:
        return LoadFailureAction::OpenExternally;
    case NavigationAction::Refuse:
        return kind == LoadErrorKind::Blocked ? LoadFailureAction::StayPut : LoadFailureAction::KeepPage;
    case NavigationAction::Allow:
        break;
    }
    // The engine reports a stopped redirect under the address the
    // navigation started with; the filter stops only addresses the window
    // may not show, so an allowed one here means a later step was stopped.
    if (kind == LoadErrorKind::Blocked)
        return LoadFailureAction::OpenRedirectTarget;
    // Only the server's own pages lead back to the start page: local pages
    // do not fail for network reasons, and the retry reconnects to the server.
    const bool remote = failing.scheme() == "http" || failing.scheme() == "https";
    if (remote && kind == LoadErrorKind::Network)
        return LoadFailureAction::ShowRetryState;
    return LoadFailureAction::KeepPage;
}

std::string retry_page_url(RetryReason reason)
{
    const char* marker = reason == RetryReason::Crashed ? "crashed" : "unreachable";
    return std::string(content::local_origin) + "/?retry=" + marker;
}

} // namespace zelvani::navigation
