/*
 * Works out the D-Bus session bus address from a few environment values. current_bus_environment
 * reads them from the process and session_bus_address picks the first usable one, so the choice
 * itself depends on nothing but its argument. Paths pass through unix_socket_address, which
 * escapes them.
 */
#include "support/session_bus_address.h"

#include "support/ascii.h"

#include <unistd.h>

#include <cstdlib>

namespace zelvani::support {

namespace {

bool is_unescaped(unsigned char c)
{
    return support::is_ascii_alphanumeric(c) || c == '-' || c == '_' || c == '/' || c == '.' || c == '*';
}

std::optional<std::string> non_empty_variable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return std::nullopt;
    return std::string(value);
}

} // namespace

std::string unix_socket_address(std::string_view path)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string address = "unix:path=";
    for (const char ch : path) {
        // Unsigned, so that bytes from 0x80 up shift to an index of 8 to 15 below and not to a
        // negative one.
        const auto c = static_cast<unsigned char>(ch);
        if (is_unescaped(c)) {
            address += ch;
        } else {
            // One byte becomes three characters, high half first: a space (0x20) gives "%20".
            address += '%';
            address += hex[c >> 4U];
            address += hex[c & 0x0FU];
        }
    }
    return address;
}

std::string session_bus_address(const BusEnvironment& environment)
{
    if (environment.session_bus_address && !environment.session_bus_address->empty())
        return *environment.session_bus_address;
    if (environment.xdg_runtime_dir && !environment.xdg_runtime_dir->empty())
        return unix_socket_address(*environment.xdg_runtime_dir + "/bus");
    return unix_socket_address("/run/user/" + std::to_string(environment.uid) + "/bus");
}

BusEnvironment current_bus_environment()
{
    return BusEnvironment {
        .session_bus_address = non_empty_variable("DBUS_SESSION_BUS_ADDRESS"),
        .xdg_runtime_dir = non_empty_variable("XDG_RUNTIME_DIR"),
        .uid = static_cast<unsigned>(getuid()),
    };
}

} // namespace zelvani::support
