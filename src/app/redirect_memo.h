#pragma once

#include "url/url.h"

#include <chrono>
#include <optional>

namespace zelvani::app {

// The engine asks about each redirect step before following it, but when
// the navigation filter then stops that step it reports the failure under
// the address the navigation started with. This keeps the last redirect
// target the window may not show, so the stopped navigation can be handed
// over as the page was led to it. The engine asks about the main frame's
// redirect just before it stops it, so the last one noted is the main
// frame's unless a frame redirected in between; a frame's would then be
// handed over once, through the window's launch budget.
class RedirectMemo {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration validity = std::chrono::seconds(10);

    void note(const url::Url& target, Clock::time_point now)
    {
        m_target = target;
        m_at = now;
    }

    std::optional<url::Url> take(Clock::time_point now)
    {
        std::optional<url::Url> target = std::move(m_target);
        m_target.reset();
        if (target && now - m_at > validity)
            return std::nullopt;
        return target;
    }

private:
    std::optional<url::Url> m_target;
    Clock::time_point m_at {};
};

} // namespace zelvani::app
