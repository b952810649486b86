/*
 * Pure decisions on plain values, with no window or engine state: which document of a pop-up is
 * judged, whether its origin may show, and how its title names the host.
 */
#include "windows/popup_document.h"

#include "navigation/window_documents.h"

namespace zelvani::windows {

DecidingDocument deciding_document(const url::Url& target)
{
    // Only the path is compared, so about:srcdoc counts as FirstLoaded.
    return target.scheme() == "about" && target.pathname() == "blank" ? DecidingDocument::Initial
                                                                      : DecidingDocument::FirstLoaded;
}

bool popup_may_show(std::string_view origin, const origins::Allowed& allowed)
{
    return navigation::window_may_show(navigation::ShowingWindow::Popup, origins::Origin::parse(origin), allowed);
}

std::string popup_title(std::string_view document_title, std::string_view origin)
{
    const auto parsed = origins::Origin::parse(origin);
    const std::string host = parsed ? parsed->hostname() : std::string();
    // This comes before the host check, so with neither title nor host the result is an empty
    // string.
    if (document_title.empty())
        return host;
    if (host.empty())
        return std::string(document_title);
    return std::string(document_title) + " \u2014 " + host;
}

} // namespace zelvani::windows
