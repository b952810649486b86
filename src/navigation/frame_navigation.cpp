/*
 * Both checks rest on `decide_navigation` and differ in what they make of its verdict while the
 * frame is unknown or an inner one.
 */
#include "navigation/frame_navigation.h"

namespace zelvani::navigation {

EarlyDecision decide_before_frame_known(const url::Url& target, const connect::Allowed& allowed)
{
    switch (decide_navigation(target, allowed)) {
    case NavigationAction::Allow:
        return EarlyDecision::Allow;
    case NavigationAction::OpenExternally:
        return EarlyDecision::AwaitFrame;
    case NavigationAction::Refuse:
        return EarlyDecision::Refuse;
    }
    // Reached only by a value outside the named cases, which is refused.
    return EarlyDecision::Refuse;
}

NavigationAction decide_response(const url::Url& target, bool main_frame, const connect::Allowed& allowed)
{
    // Inner frames skip the policy, even for targets it would refuse.
    if (!main_frame)
        return NavigationAction::Allow;
    return decide_navigation(target, allowed);
}

} // namespace zelvani::navigation
