#include "navigation/window_documents.h"

#include "content/local_content.h"
#include "navigation/navigation_policy.h"

namespace zelvani::navigation {

bool window_may_show(ShowingWindow window, std::string_view origin, const connect::Allowed& allowed)
{
    // An opaque origin is no one's, and equals no other, whatever the list holds.
    if (origin.empty() || origin == "null")
        return false;
    if (allowed.contains(origin))
        return true;
    if (window == ShowingWindow::Popup)
        return false;
    if (origin == content::local_origin)
        return true;
    const auto parsed = url::Url::parse(origin);
    return parsed && (parsed->scheme() == "http" || parsed->scheme() == "https") && parsed->has_host()
        && parsed->hostname() == local_content_host;
}

std::optional<std::string> origin_by_address(const url::Url& address)
{
    const std::string_view scheme = address.scheme();
    if (scheme == content::local_scheme)
        return address.has_host() && address.hostname() == "localhost" ? std::string(content::local_origin)
                                                                       : std::string("null");
    if (scheme == "about")
        return std::nullopt;
    // The parser gives a blob: address the origin of the address it was made
    // from, and a data: one none.
    return address.origin();
}

} // namespace zelvani::navigation
