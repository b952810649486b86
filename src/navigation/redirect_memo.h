#pragma once

#include "support/recent_starts.h"
#include "url/url.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zelvani::navigation {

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
    using Clock = support::RecentStarts<url::Url>::Clock;
    static constexpr Clock::duration validity = std::chrono::seconds(10);

    void note(const url::Url& target, Clock::time_point now) { m_last.note(std::string(any_step), target, now); }

    std::optional<url::Url> take(Clock::time_point now)
    {
        auto taken = m_last.take(any_step, now);
        return taken ? std::optional<url::Url>(std::move(taken->value)) : std::nullopt;
    }

private:
    // The failure does not name the step, so every step is kept under one
    // key, and only the last.
    static constexpr std::string_view any_step = "";
    support::RecentStarts<url::Url> m_last { 1, validity };
};

} // namespace zelvani::navigation
