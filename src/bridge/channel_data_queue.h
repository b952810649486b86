#pragma once

#include "bridge/invoke_types.h"

#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <variant>

namespace zelvani::bridge {

// A reply body parked until the page fetches it.
using ChannelData = std::variant<JsonText, RawBytes>;

// Replies too large to hand to the page as a script wait here under a data
// id until the page fetches them over the scheme transport. The counter
// wraps and skips ids still pending, so a fetch that never comes cannot make
// a later reply overwrite it. Thread-safe: commands answer from workers.
//
// The id type is a parameter only so that wrapping can be exercised with a
// narrow one; the shell uses 32-bit ids.
template <std::unsigned_integral Id>
class BasicChannelDataQueue {
public:
    BasicChannelDataQueue() = default;
    BasicChannelDataQueue(const BasicChannelDataQueue&) = delete;
    BasicChannelDataQueue& operator=(const BasicChannelDataQueue&) = delete;

    // Fails only when every id is pending, which would take 2^32 unfetched replies.
    std::optional<Id> insert(ChannelData data)
    {
        std::lock_guard lock(m_mutex);
        if (m_entries.size() > std::numeric_limits<Id>::max())
            return std::nullopt;
        Id id = m_next;
        while (m_entries.contains(id))
            ++id; // unsigned: wraps at the top
        m_entries.emplace(id, std::move(data));
        m_next = static_cast<Id>(id + 1);
        return id;
    }

    // Each entry can be taken once.
    std::optional<ChannelData> take(Id id)
    {
        std::lock_guard lock(m_mutex);
        auto node = m_entries.extract(id);
        if (node.empty())
            return std::nullopt;
        return std::move(node.mapped());
    }

private:
    std::mutex m_mutex;
    std::map<Id, ChannelData> m_entries;
    Id m_next = 0;
};

using ChannelDataQueue = BasicChannelDataQueue<std::uint32_t>;

} // namespace zelvani::bridge
