#pragma once

#include "support/rate_limit.h"
#include "support/real_presses.h"

#include <chrono>
#include <type_traits>

namespace zelvani::windows {

// How often a web view's pages may open the print dialog: `window.print()`
// and the `print_page` command alike. A request the user made (a press of
// the view, not long before, that vouched for nothing else) always opens it;
// everything else (a timer, a loop, a handler that prints again after each
// dialog closes) shares a small budget that lives as long as the web view,
// so a reload or a new page refills nothing. The window's own Ctrl+P is no
// page's request and does not come here. Time comes in as an argument.
class PrintBudget {
public:
    using Clock = support::RateLimit::Clock;
    static_assert(std::is_same_v<Clock, support::RealPresses::Clock>);

    // Two at once, enough for a page that prints once it has loaded and
    // once more; then one every two minutes.
    static constexpr int unasked_burst = 2;
    static constexpr Clock::duration unasked_interval = std::chrono::minutes(2);

    // True when a page's request at `now` may open the dialog; it then uses
    // up a press of the view or, failing one, the budget.
    bool try_print(support::RealPresses& presses, Clock::time_point now)
    {
        return presses.take(now) || m_unasked.try_take(now);
    }

private:
    support::RateLimit m_unasked { unasked_burst, unasked_interval };
};

} // namespace zelvani::windows
