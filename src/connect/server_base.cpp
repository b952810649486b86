/*
 * Takes the server setting out of the process environment and, separately, derives a base address
 * from such a value without touching the environment.
 */
#include "connect/server_base.h"

#include "support/text.h"

#include <cstdlib>

namespace zelvani::connect {

std::optional<std::string> take_server_variable()
{
    const char* value = std::getenv(server_variable_name);
    if (!value)
        return std::nullopt;
    // Copied before the unset, since `value` points into the environment's own storage.
    std::string taken(value);
    ::unsetenv(server_variable_name);
    return taken;
}

std::string server_base_from(const std::optional<std::string>& variable, std::string_view default_base)
{
    if (!variable || !support::is_valid_utf8(*variable))
        return std::string(default_base);
    std::string_view base = *variable;
    while (base.ends_with('/'))
        base.remove_suffix(1);
    return std::string(base);
}

} // namespace zelvani::connect
