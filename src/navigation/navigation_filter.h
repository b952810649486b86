#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zelvani::navigation {

// The engine's content rules that stop a main-frame navigation to a web
// address the window may not show before its first request leaves: every
// http(s) document of the top frame is blocked, except those of the local
// content host and of `allowed_origins` (ASCII-serialised origins, as
// `Allowed` holds them), with or without a user name and password before
// the host. Frames are not touched.
//
// The engine's navigation decision does not say which frame navigates; its
// content rules do ("load-context": "top-frame"), and the engine applies
// them where it issues each request of a document, each redirect step
// included, before the request is sent. A blocked navigation fails with
// its address, the one the page asked for or a redirect's target, which the
// navigation hook then hands to the desktop.
std::string navigation_filter_rules(const std::vector<std::string>& allowed_origins);

// `text` as a pattern of the engine's URL filters that matches it literally.
std::string literal_url_filter(std::string_view text);

} // namespace zelvani::navigation
