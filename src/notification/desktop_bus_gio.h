#pragma once

#include "notification/desktop_bus.h"
#include "notification/notify_call.h"

#include <cstdint>
#include <expected>
#include <span>
#include <string>

namespace zelvani::notification {

// Glue over GDBus. Every function here blocks on the bus and must run on a
// worker thread. Each opens its own connection to `bus_address`, makes its
// calls and closes the connection again: notifications are rare, and a
// private connection never outlives the task, cannot be closed under another
// task's feet, and (unlike GIO's shared session connection) never ends the
// process when the bus goes away.

// Sends one Notify call and returns the id the server gave it. The error
// text exists for tests; the shell drops it.
std::expected<std::uint32_t, std::string> send_notify(const std::string& bus_address, const NotifyCall& call);

// Sends one CloseNotification call per id, in order, over one connection.
// Stops at the first failure.
std::expected<void, std::string> send_close_notifications(const std::string& bus_address,
                                                          std::span<const std::uint32_t> ids);

// The shell's desktop bus: each call finds the session bus afresh from the
// environment (bus_address.h) and ignores every failure.
DesktopBus session_desktop_bus();

} // namespace zelvani::notification
