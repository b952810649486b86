#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace zelvani::bridge {

// An object whose JSON text is `size` bytes or a little more, full of the
// characters a string literal must escape.
inline nlohmann::json hostile_object(std::size_t size)
{
    nlohmann::json value = nlohmann::json::object();
    value["q"] = "it's a \"quote\" and a back\\slash ' \\' \\\\'";
    value["fill"] = std::string(size > 80 ? size - 80 : 0, '\'');
    return value;
}

} // namespace zelvani::bridge
