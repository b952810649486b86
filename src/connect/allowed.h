#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zelvani::connect {

// The origins that may be shown inside window `main`, as ASCII-serialised
// origins. Written by the server connection from a worker thread, read by the
// navigation policy on the main thread; the lock is held only for one read or
// one whole replacement, never across I/O.
class Allowed {
public:
    bool empty() const
    {
        std::lock_guard lock(m_mutex);
        return m_origins.empty();
    }

    bool contains(std::string_view origin) const
    {
        std::lock_guard lock(m_mutex);
        return std::ranges::find(m_origins, origin) != m_origins.end();
    }

    std::vector<std::string> snapshot() const
    {
        std::lock_guard lock(m_mutex);
        return m_origins;
    }

    void replace(std::vector<std::string> origins)
    {
        std::lock_guard lock(m_mutex);
        m_origins = std::move(origins);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_origins;
};

} // namespace zelvani::connect
