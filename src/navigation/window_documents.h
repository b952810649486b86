#pragma once

#include "origins/allowed.h"
#include "url/url.h"

#include <optional>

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
// the document; nothing when that is opaque (a data: page, a sandboxed
// document, a top-level blank page) or the engine gave no answer, which no
// window shows.
bool window_may_show(ShowingWindow window, const std::optional<origins::Origin>& origin,
                     const origins::Allowed& allowed);

// Whether the address of a top-level document alone says its origin
// (origins::Origin::of): a web page's, a blob's maker's (written into the
// blob's address), the start page's, no one's for a data: page. Not for the
// other local documents (about:blank and its kind), whose origin only the
// document itself can tell.
bool address_tells_origin(const url::Url& address);

} // namespace zelvani::navigation
