#pragma once

#include "notification/notify_call.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace zelvani::notification {

// How notifications leave the process. Both functions return at once: the
// bus work completes later, without any thread waiting for it. They report
// nothing: a notification that cannot be delivered is lost without a trace.
//
// The shell uses `session_desktop_bus()` (desktop_bus_gio.h); tests hand in
// recorders.
struct DesktopBus {
    std::function<void(const NotifyCall&)> notify;
    std::function<void(const std::vector<std::uint32_t>& ids)> close;
};

} // namespace zelvani::notification
