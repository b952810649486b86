#include "windows/find_status.h"

namespace zelvani::windows {

namespace {

bool too_many(std::uint32_t count)
{
    return count > find_max_matches;
}

} // namespace

void FindPosition::found(std::uint32_t count)
{
    m_searched = true;
    m_count = count;
    m_current = count == 0 ? 0 : 1;
}

void FindPosition::next()
{
    if (m_current == 0)
        return;
    m_current = m_current == m_count ? 1 : m_current + 1;
}

void FindPosition::previous()
{
    if (m_current == 0)
        return;
    m_current = m_current == 1 ? m_count : m_current - 1;
}

void FindPosition::clear()
{
    *this = FindPosition {};
}

std::string FindPosition::text() const
{
    if (!m_searched)
        return {};
    if (m_current == 0)
        return std::string(find_not_found);
    // Past the limit the engine still steps through every match, but the
    // bar cannot know where it wraps, so it gives no position.
    if (too_many(m_count))
        return "Meer dan " + std::to_string(find_max_matches);
    return std::to_string(m_current) + " van " + std::to_string(m_count);
}

} // namespace zelvani::windows
