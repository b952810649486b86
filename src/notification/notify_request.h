#pragma once

#include "notification/notification_record.h"

#include <cstddef>
#include <string_view>

namespace zelvani::notification {

// How much of a `notify` request reaches the desktop, in Unicode scalar values.
inline constexpr std::size_t notify_title_limit = 80;
inline constexpr std::size_t notify_body_limit = 160;

// The record the application command `notify` shows: `fresh` (a record from
// the plugin's `create()`) with the title and body cut to their limits.
// Both are always set, so an empty title stays an empty summary rather than
// becoming the product name.
NotificationRecord notify_request_record(NotificationRecord fresh, std::string_view title, std::string_view body);

} // namespace zelvani::notification
