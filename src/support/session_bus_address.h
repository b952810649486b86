#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvani::support {

// Finding the session bus, for everything the shell asks of the desktop
// over it (notifications, the file manager, the running copy's window).

// What the session bus's address is found from. Tests fill this in; the
// shell reads it from the process with `current_bus_environment()`.
struct BusEnvironment {
    std::optional<std::string> session_bus_address; // DBUS_SESSION_BUS_ADDRESS
    std::optional<std::string> xdg_runtime_dir;     // XDG_RUNTIME_DIR
    unsigned uid = 0;                               // the user's numeric id
};

// The session bus address: DBUS_SESSION_BUS_ADDRESS as it is; without it,
// the socket "bus" in XDG_RUNTIME_DIR; without that too, "/run/user/<uid>/bus".
// An empty variable counts as unset, since an empty address can name no bus.
// There is deliberately no fall-back to the system bus or to autolaunching a
// bus: nothing the shell asks of the desktop is worth starting a daemon for.
std::string session_bus_address(const BusEnvironment& environment);

// A "unix:path=" address for a socket path, with the path escaped as D-Bus
// addresses require (every byte other than letters, digits and "-_/.*" as %xx;
// escaping more than the minimum is always allowed), so a runtime
// directory containing a space, comma or semicolon cannot break the address.
std::string unix_socket_address(std::string_view path);

// Reads the variables above and the real user id. Safe on any thread as long
// as nothing calls setenv meanwhile: the shell changes its environment only
// at start-up, before any thread but the main one exists.
BusEnvironment current_bus_environment();

} // namespace zelvani::support
