#pragma once

#include "bridge/command_call.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace zelvani::bridge {

// The application's own commands by exact name. Filled before the first
// page loads and read-only afterwards, so it needs no lock.
class CommandTable {
public:
    using Handler = std::function<void(CommandCall)>;

    // A later handler for the same name replaces the earlier one.
    void add(std::string name, Handler handler) { m_handlers.insert_or_assign(std::move(name), std::move(handler)); }

    // Hands the call to its handler and returns true; returns false and
    // leaves the call untouched when no command has that name.
    bool dispatch(CommandCall& call) const
    {
        const auto found = m_handlers.find(call.command);
        if (found == m_handlers.end())
            return false;
        found->second(std::move(call));
        return true;
    }

private:
    std::map<std::string, Handler, std::less<>> m_handlers;
};

} // namespace zelvani::bridge
