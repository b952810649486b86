#pragma once

#include "origins/origin.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace zelvani::origins {

// The origins that may be shown inside window `main`, the web app's first.
// Written by the server connection from a worker thread, read by the
// navigation policy on the main thread; the lock is held only for one read or
// one whole replacement, never across I/O. It holds tuple origins alone, so
// no document of an opaque origin can ever be found on it.
class Allowed {
public:
    bool empty() const
    {
        std::lock_guard lock(m_mutex);
        return m_origins.empty();
    }

    bool contains(const Origin& origin) const
    {
        std::lock_guard lock(m_mutex);
        return std::ranges::find(m_origins, origin) != m_origins.end();
    }

    // Whether the origin of a document loaded from `address` is on the list.
    bool contains_origin_of(const url::Url& address) const
    {
        const auto origin = Origin::of(address);
        return origin && contains(*origin);
    }

    // The web app's own origin; nothing before the first connect.
    std::optional<Origin> web_app() const
    {
        std::lock_guard lock(m_mutex);
        return m_origins.empty() ? std::nullopt : std::optional(m_origins.front());
    }

    // Their serialisations, for the rules that name them.
    std::vector<std::string> snapshot() const
    {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> serialisations;
        for (const auto& origin : m_origins)
            serialisations.push_back(origin.serialisation());
        return serialisations;
    }

    void replace(std::vector<Origin> origins)
    {
        std::lock_guard lock(m_mutex);
        m_origins = std::move(origins);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Origin> m_origins;
};

} // namespace zelvani::origins
