#include "support/rate_limit.h"

#include <algorithm>

namespace zelvani::support {

bool RateLimit::try_take(Clock::time_point now)
{
    if (!m_started) {
        m_full_at = now;
        m_started = true;
    }
    // A bucket that has been full for a while holds no more than a burst.
    const Clock::time_point full_at = std::max(m_full_at, now);
    const Clock::time_point after = full_at + m_interval;
    if (after - now > m_burst * m_interval)
        return false;
    m_full_at = after;
    return true;
}

} // namespace zelvani::support
