#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>

namespace zelvani::app {

// State the application shares with its commands and hooks, one entry per
// type. Entries are registered during start-up, before any other thread
// exists, and live as long as the application; lookups afterwards are
// read-only, so the map itself needs no lock (each entry brings its own).
class ManagedState {
public:
    // Returns false, and keeps the first entry, when `T` is already registered.
    template <typename T, typename... Args>
    bool manage(Args&&... args)
    {
        return m_entries.try_emplace(typeid(T), std::make_shared<T>(std::forward<Args>(args)...)).second;
    }

    // Null when `T` was never registered.
    template <typename T>
    T* get() const
    {
        const auto found = m_entries.find(typeid(T));
        return found == m_entries.end() ? nullptr : static_cast<T*>(found->second.get());
    }

private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_entries;
};

} // namespace zelvani::app
