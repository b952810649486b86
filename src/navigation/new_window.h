#pragma once

#include "origins/allowed.h"
#include "url/url.h"

namespace zelvani::navigation {

// Where a page's request for a new window goes: a link aimed at "_blank" or
// at a frame name no frame has, a Ctrl-, Shift- or middle-click on a link,
// `window.open`, a form aimed at a new window.
enum class NewWindowAction {
    OpenExternally, // the desktop's default handler gets the address; the page stays
    OpenPopup,      // a pop-up window of the shell shows it
    OpenNothing,
};

// How the request would send its address: a form posted elsewhere carries
// its fields in the body, which the desktop handler cannot be given.
enum class RequestMethod {
    Get,
    Other,
};

// The web app's own pages (the allowed origins) and a blank page a script
// fills in open in a pop-up; other web sites, mail and telephone addresses
// go to the desktop; nothing else opens anything. The rules do not depend
// on the frame that asks: a frame's request for a new window leaves that
// frame either way.
NewWindowAction decide_new_window(const url::Url& target, RequestMethod method, const origins::Allowed& allowed);

// A link click the user made, as the engine reports it.
struct LinkClick {
    unsigned button = 0; // 1 primary, 2 middle, 3 secondary
    bool ctrl = false;
    bool shift = false;
};

// Whether a click on a link asks for a new window rather than for the link's
// own frame: the middle button, or the primary one with Ctrl or Shift held.
bool asks_for_new_window(const LinkClick& click);

} // namespace zelvani::navigation
