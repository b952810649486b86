#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zelvani::support {

// The engine says how a navigation started (the user's click, a form's
// POST) only when it is about to start; what it turns into (a failure, a
// download, a frame's load) is reported later, under its address alone.
// This remembers, for an address, what was known at its start and when it
// was noted, until that later report takes it.
//
// One rule for all: an entry is good for `validity` after it was noted (the
// end included), at most `capacity` are kept (noting one more forgets the
// oldest), and each is taken at most once. An address noted twice is two
// entries, taken oldest first. A place that only cares about the last one
// uses a capacity of 1; one that has no address to ask by uses a fixed key.
// Time comes in as an argument.
template <typename Value>
class RecentStarts {
public:
    using Clock = std::chrono::steady_clock;

    struct Start {
        Value value;
        Clock::time_point at; // when it was noted
    };

    RecentStarts(std::size_t capacity, Clock::duration validity) : m_capacity(capacity), m_validity(validity) {}

    void note(std::string key, Value value, Clock::time_point now)
    {
        if (m_capacity == 0)
            return;
        if (m_entries.size() >= m_capacity)
            m_entries.pop_front();
        m_entries.push_back(Entry { std::move(key), Start { std::move(value), now } });
    }

    // The oldest start still good at `now` noted for `key`, which is then
    // used up; nothing when there is none.
    std::optional<Start> take(std::string_view key, Clock::time_point now)
    {
        std::erase_if(m_entries, [&](const Entry& entry) { return now - entry.start.at > m_validity; });
        const auto found = std::ranges::find_if(m_entries, [key](const Entry& entry) { return entry.key == key; });
        if (found == m_entries.end())
            return std::nullopt;
        Start start = std::move(found->start);
        m_entries.erase(found);
        return start;
    }

private:
    struct Entry {
        std::string key;
        Start start;
    };
    std::size_t m_capacity;
    Clock::duration m_validity;
    std::deque<Entry> m_entries;
};

} // namespace zelvani::support
