#pragma once

#include "connect/allowed.h"
#include "url/url.h"

#include <optional>
#include <string>
#include <string_view>

namespace zelvani::navigation {

// Which documents a window shows: the web app's own, judged by the origin of
// the document, never by the scheme of its address. A blank page or a blob:
// page has the origin of whoever made it, so a frame of another site inside
// the web app that sends the top frame to a page it made would own what that
// page asks the user for. Frames are no window: they load what they navigate
// to (frame_navigation.h).
enum class ShowingWindow {
    Main,  // the web app and the start page
    Popup, // the web app alone
};

// Whether `window` may show a document of `origin`, as the engine gave it to
// the document: its serialisation, "null" when opaque (a data: page, a
// sandboxed document, a top-level blank page), empty when the engine gave no
// answer.
bool window_may_show(ShowingWindow window, std::string_view origin, const connect::Allowed& allowed);

// The origin a top-level document loaded from `address` has, where the
// address alone says: a web page's, a blob's maker's (written into the blob's
// address), the start page's, no one's for a data: page. Nothing for the
// other local documents (about:blank and its kind), whose origin only the
// document itself can tell.
std::optional<std::string> origin_by_address(const url::Url& address);

} // namespace zelvani::navigation
