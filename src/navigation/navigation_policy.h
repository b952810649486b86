#pragma once

#include "origins/allowed.h"
#include "url/url.h"

#include <string_view>

namespace zelvani::navigation {

enum class NavigationAction {
    Allow,          // the page may replace the current one in the window
    OpenExternally, // hand the URL to the desktop's default handler, stay put
    Refuse,         // stay put, do nothing
};

// A host reserved for local content on platforms that serve it over http(s);
// on this desktop the local-content scheme is used, but the host stays local.
inline constexpr std::string_view local_content_host = "zelvani.localhost";

// Decides one navigation of window `main`. Runs on the main thread for every
// navigation, so it does no I/O: one lock around comparing a short list.
NavigationAction decide_navigation(const url::Url& target, const origins::Allowed& allowed);

} // namespace zelvani::navigation
