#pragma once

#include "notification/notification_record.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <string>

namespace zelvani::notification {

// Reads a record from its JSON form (the "options" argument of the page
// command "notify"). A key that is absent or null leaves the field at its
// default; `default_id` is used when "id" is absent. Unknown keys are ignored,
// as a page may send fields meant for other platforms. The error is the
// reason text of an argument error, naming the offending key.
std::expected<NotificationRecord, std::string> record_from_json(const nlohmann::json& value, std::int32_t default_id);

} // namespace zelvani::notification
