#pragma once

#include <gio/gio.h>

namespace zelvani::support {

// How the shell connects to the session bus at the address
// session_bus_address.h finds: a private connection of its own, never
// GIO's shared one, which ends the process when the bus goes away; it
// authenticates as a client and registers with the bus, as any message bus
// connection must. For g_dbus_connection_new_for_address and its _sync form.
inline constexpr auto session_bus_flags = static_cast<GDBusConnectionFlags>(
    G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);

} // namespace zelvani::support
