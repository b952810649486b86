/*
 * Keeps noted addresses in the order they came, each good for one later `take`.
 */
#include "download/script_download_budget.h"

#include <algorithm>

namespace zelvani::download {

void UserNavigations::note(std::string address, Clock::time_point now)
{
    m_entries.push_back(Entry { std::move(address), now });
    // Each call adds one entry, so dropping the oldest one is enough to restore the cap.
    if (m_entries.size() > remembered)
        m_entries.pop_front();
}

std::optional<UserNavigations::Clock::time_point> UserNavigations::take(std::string_view address, Clock::time_point now)
{
    // Expired entries go before the search, so none can match; one exactly `validity` old still
    // counts.
    std::erase_if(m_entries, [now](const Entry& entry) { return now - entry.at > validity; });
    const auto found = std::ranges::find_if(m_entries,
                                            [address](const Entry& entry) { return entry.address == address; });
    if (found == m_entries.end())
        return std::nullopt;
    // Copied out first, because the erase invalidates `found`.
    const Clock::time_point started = found->at;
    m_entries.erase(found);
    return started;
}

} // namespace zelvani::download
