#include "connect/early_check.h"

#include <utility>

namespace zelvani::connect {

bool EarlyCheck::start(const url::Url& config_address, support::TaskRunner& tasks, Check check)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_address || m_offered)
            return false;
        m_address = std::string(config_address.href());
    }
    const bool queued = tasks.spawn(
        [this, address = config_address, check = std::move(check)] { finish(check(address)); });
    if (!queued) {
        std::lock_guard lock(m_mutex);
        m_address.reset();
    }
    return queued;
}

std::optional<EarlyCheck::Result> EarlyCheck::adopt(const url::Url& config_address)
{
    std::unique_lock lock(m_mutex);
    if (m_offered)
        return std::nullopt;
    m_offered = true;
    if (!m_address || *m_address != config_address.href())
        return std::nullopt;
    m_finished.wait(lock, [this] { return m_result.has_value(); });
    if (m_clock() - m_finished_at > freshness)
        return std::nullopt;
    return std::move(m_result);
}

void EarlyCheck::finish(Result result)
{
    {
        std::lock_guard lock(m_mutex);
        m_result = std::move(result);
        m_finished_at = m_clock();
    }
    m_finished.notify_all();
}

} // namespace zelvani::connect
