#pragma once

#include "content/local_content.h"
#include "support/real_presses.h"
#include "url/url.h"

#include <optional>
#include <string>

namespace zelvani::navigation {

// Where window `main` goes when a document it may not show reached it all
// the same (window_documents.h): back to the web app, by loading again the
// address of the last document of the web app it showed. Not back in
// history: a page can make the entry before the foreign one anything it
// likes (location.replace), and a blob: page may be gone. A page that sends
// the window away again at once (its own script at load, a timer) would
// have the window reload for ever, so a second return with no real press of
// the window since the first shows the start page's retry state instead,
// which waits for the user. Time comes in as an argument.
class WebAppReturn {
public:
    using Clock = support::RealPresses::Clock;

    // A document the window may show is on screen, loaded from `address`.
    // Only a web page or a start page can be loaded again as it was.
    void shown(const url::Url& address)
    {
        const std::string_view scheme = address.scheme();
        if (scheme == "http" || scheme == "https" || scheme == content::local_scheme)
            m_last = std::string(address.href());
    }

    // Where to go now that a document the window may not show is on screen,
    // the last press of the window having come at `last_press`: the address
    // to load, or nothing for the retry state.
    std::optional<std::string> refused(Clock::time_point now, std::optional<Clock::time_point> last_press)
    {
        const bool pressed_since = !m_returned || (last_press && *last_press > *m_returned);
        m_returned = now;
        if (!pressed_since)
            return std::nullopt;
        return m_last;
    }

private:
    std::optional<std::string> m_last;
    std::optional<Clock::time_point> m_returned;
};

} // namespace zelvani::navigation
