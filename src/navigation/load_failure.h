#pragma once

#include "origins/allowed.h"
#include "url/url.h"

#include <string>

namespace zelvani::navigation {

// How a failed main-frame load failed, as far as the decision cares.
enum class LoadErrorKind {
    Cancelled,   // stopped before it finished: another navigation, the user, the shell
    Interrupted, // the navigation policy refused it on its way
    Unloadable,  // the engine cannot show the address (mail and telephone links, unknown schemes)
    Network,     // name resolution, connection, TLS or certificate failure
    Blocked,     // the navigation filter stopped it before it was sent (navigation_filter.h)
    Other,       // downloads, plug-ins
};

enum class LoadFailureAction {
    KeepPage,       // leave the window as the engine leaves it
    ShowRetryState, // show the start page waiting for the user to retry
    OpenExternally, // the address belongs to the desktop's default handler
    // The navigation filter stopped a redirect step of an address the window
    // may show: the redirect's target belongs to the desktop's handler.
    OpenRedirectTarget,
    StayPut, // keep the page, without the engine's error page
};

// Decides what the window does when a load of its main frame fails. A
// failure is the engine's proof that the navigation was the main frame's,
// so an address the navigation policy sends away is handed over here.
LoadFailureAction decide_load_failure(const url::Url& failing, LoadErrorKind kind, const origins::Allowed& allowed);

// Why the start page is shown in its retry state; its address carries the
// reason, so the page shows the right sentence and starts no check itself.
enum class RetryReason {
    Unreachable, // a page of the server could not be loaded
    Crashed,     // the web process ended
};

std::string retry_page_url(RetryReason reason);

} // namespace zelvani::navigation
