/*
 * Judges documents by origin: the allowed list serves both windows, the local origins only the
 * main one.
 */
#include "navigation/window_documents.h"

#include "content/local_content.h"
#include "navigation/navigation_policy.h"

namespace zelvani::navigation {

bool window_may_show(ShowingWindow window, const std::optional<origins::Origin>& origin,
                     const origins::Allowed& allowed)
{
    if (!origin)
        return false;
    if (allowed.contains(*origin))
        return true;
    // This must precede the local checks, or a pop-up could show the start page.
    if (window == ShowingWindow::Popup)
        return false;
    if (origin->serialisation() == content::local_origin)
        return true;
    // The port is not compared, so any port on this host passes.
    return (origin->scheme() == "http" || origin->scheme() == "https") && origin->hostname() == local_content_host;
}

bool address_tells_origin(const url::Url& address)
{
    return address.scheme() != "about";
}

} // namespace zelvani::navigation
