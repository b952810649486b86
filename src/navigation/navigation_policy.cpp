#include "navigation/navigation_policy.h"

#include "content/local_content.h"
#include "opener/system_opener.h"

namespace zelvani::navigation {

namespace {

// Pages of these schemes load anywhere without the list: frames use them all
// the time. They say nothing about whose they are, though: in the top frame
// the origin the document has decides (window_documents.h), at the response
// of a blob: or data: page and once any of them is shown.
bool is_always_local_scheme(std::string_view scheme)
{
    return scheme == content::local_scheme || scheme == "about" || scheme == "data" || scheme == "blob";
}

} // namespace

NavigationAction decide_navigation(const url::Url& target, const origins::Allowed& allowed)
{
    if (is_always_local_scheme(target.scheme()))
        return NavigationAction::Allow;
    if (target.has_host() && target.hostname() == local_content_host)
        return NavigationAction::Allow;
    if (allowed.contains_origin_of(target))
        return NavigationAction::Allow;
    if (opener::is_default_handler_scheme(target.scheme()))
        return NavigationAction::OpenExternally;
    return NavigationAction::Refuse;
}

} // namespace zelvani::navigation
