#pragma once

#include "notification/desktop_bus.h"

#include <cstddef>
#include <functional>

namespace zelvani::notification {

// Glue over GDBus.

// Calls in flight at once (waiting for the bus or for the server's reply);
// a server that never answers holds each for the whole 25-second timeout.
inline constexpr std::size_t max_calls_in_flight = 32;

// The shell's desktop bus. Its functions never block: they start calls that
// complete on the main loop, and only the main thread touches the delivery,
// so they must be called there (support/run_on_main_glib.h asserts it).
// One private connection to the session bus (found from the environment,
// support/session_bus_address.h, at every call) is made when first needed,
// kept, and made again after it closes or when the address changes; unlike
// GIO's shared session connection it never ends the process when the bus
// goes away.
// Beyond `max_in_flight` calls in flight, a call is dropped; every failure
// is ignored.
//
// `on_call_ended`, when given, runs on the main loop each time a call
// gives its place back (answered, refused, or lost with its connection),
// with the number still in flight: a lost place would silence notifications
// for good once the ceiling is reached, so tests watch the count return.
using CallEnded = std::function<void(std::size_t in_flight)>;
DesktopBus session_desktop_bus(std::size_t max_in_flight = max_calls_in_flight, CallEnded on_call_ended = {});

} // namespace zelvani::notification
