#include "navigation/frame_navigation.h"

#include "navigation/window_documents.h"

namespace zelvani::navigation {

EarlyDecision decide_before_frame_known(const url::Url& target, const origins::Allowed& allowed)
{
    switch (decide_navigation(target, allowed)) {
    case NavigationAction::Allow:
        return EarlyDecision::Allow;
    case NavigationAction::OpenExternally:
        return EarlyDecision::AwaitFrame;
    case NavigationAction::Refuse:
        return EarlyDecision::Refuse;
    }
    return EarlyDecision::Refuse;
}

NavigationAction decide_response(const url::Url& target, bool main_frame, const origins::Allowed& allowed)
{
    if (!main_frame)
        return NavigationAction::Allow;
    // The policy lets every frame load blob: and data: pages, but in the top
    // frame such a page counts by its origin, which its address carries: a
    // frame of another site may send the top frame to a page it made.
    if (target.scheme() == "blob" || target.scheme() == "data")
        return window_may_show(ShowingWindow::Main, origins::Origin::of(target), allowed) ? NavigationAction::Allow
                                                                                          : NavigationAction::Refuse;
    return decide_navigation(target, allowed);
}

} // namespace zelvani::navigation
