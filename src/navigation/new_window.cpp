#include "navigation/new_window.h"

#include "opener/system_opener.h"

namespace zelvani::navigation {

NewWindowAction decide_new_window(const url::Url& target, RequestMethod method, const origins::Allowed& allowed)
{
    // A page opens a blank window to write into it (a print preview) or to
    // navigate it once it has it; either way the window is the page's own.
    if (target.scheme() == "about" && target.pathname() == "blank")
        return NewWindowAction::OpenPopup;
    if (allowed.contains_origin_of(target))
        return NewWindowAction::OpenPopup;
    if (!opener::is_default_handler_scheme(target.scheme()))
        return NewWindowAction::OpenNothing;
    // The handler gets an address, never a body: a form posted to another
    // site would arrive there without its fields, so it opens nothing.
    if (method != RequestMethod::Get)
        return NewWindowAction::OpenNothing;
    return NewWindowAction::OpenExternally;
}

bool asks_for_new_window(const LinkClick& click)
{
    if (click.button == 2)
        return true;
    return click.button == 1 && (click.ctrl || click.shift);
}

} // namespace zelvani::navigation
