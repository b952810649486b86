#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace zelvani::bridge {

// Whole numbers that fit 32 unsigned bits, whichever way the reader stored them.
inline bool is_u32(const nlohmann::json& value)
{
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= std::numeric_limits<std::uint32_t>::max();
    if (value.is_number_integer())
        return value.get<std::int64_t>() >= 0 && value.get<std::int64_t>() <= std::numeric_limits<std::uint32_t>::max();
    return false;
}

// How error texts quote a name or a value.
inline std::string backquoted(std::string_view text)
{
    return "`" + std::string(text) + "`";
}

} // namespace zelvani::bridge
