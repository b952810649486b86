#pragma once

#include "navigation/navigation_policy.h"
#include "origins/allowed.h"
#include "url/url.h"

namespace zelvani::navigation {

// The navigation policy applies to the window's main frame. The engine asks
// about navigations of every frame alike and only says which frame a
// navigation belongs to once it has an answer to show (a response) or has
// failed. So a navigation is judged twice:
//
// - before it starts, frame unknown: pages the policy allows load, pages it
//   refuses stay refused in any frame, and addresses it would hand to the
//   desktop are let go on, because inside a frame they simply load there;
// - when the engine says it is the main frame (its response, or its failure,
//   see load_failure.h), such an address is stopped and handed over.
//
// Both flags come from the engine and are set for the top frame alone, so a
// frame can never pass for the main frame and launch anything. Before such
// a navigation sends anything, the engine's content rules of
// navigation_filter.h stop it in the top frame (and its failure hands it
// over), so the response check only acts when those rules are not in
// place. A link the user clicks in the top document is handed over even
// before it starts (main_frame_clicks.h).
enum class EarlyDecision {
    Allow,
    Refuse,
    AwaitFrame, // allow for now; the main frame's response or failure decides
};

EarlyDecision decide_before_frame_known(const url::Url& target, const origins::Allowed& allowed);

// The decision on a navigation's response, once the engine has said whether
// it belongs to the main frame. Frames load whatever they navigate to; the
// main frame shows a blob: or data: page only of an origin its window may
// show (window_documents.h).
NavigationAction decide_response(const url::Url& target, bool main_frame, const origins::Allowed& allowed);

} // namespace zelvani::navigation
