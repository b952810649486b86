#pragma once

namespace zelvani::navigation {

// Numbers a run of updates whose results come back in any order, so that
// only the result of the one begun last takes effect: an older one
// finishing after it would put back what the newer replaced. A result that
// comes back after a newer update began is dropped, even when that newer
// one then fails.
class LatestUpdate {
public:
    using Ticket = unsigned long long;

    // A new update begins; every ticket handed out before is stale from now on.
    Ticket begin() { return ++m_begun; }

    bool is_latest(Ticket ticket) const { return ticket == m_begun; }

private:
    Ticket m_begun = 0;
};

} // namespace zelvani::navigation
