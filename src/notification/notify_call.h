#pragma once

#include "notification/notification_record.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelvani::notification {

// The arguments of one org.freedesktop.Notifications.Notify call, in the
// order the method takes them. Plain values, so composing is testable
// without a bus and the delivery task gets a copy it owns.
struct NotifyCall {
    std::string app_name;
    std::uint32_t replaces_id = 0; // every notification is new
    std::string app_icon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    // Every hint we send is a string ("sound-name"), so the variant values
    // of the D-Bus dictionary need no richer type here.
    std::map<std::string, std::string> hints;
    std::int32_t expire_timeout = -1; // the server's own default

    friend bool operator==(const NotifyCall&, const NotifyCall&) = default;
};

// Who is notifying: the running executable's file name (app_name, and the
// icon when the record has none) and the product name (the summary when the
// record has no title).
struct NotifierIdentity {
    std::string executable_name;
    std::string product_name;
};

// The plain path: title, body, icon and sound are taken from the record as
// they are (no cutting, no escaping, no markup removal); no actions; no hint
// other than "sound-name".
NotifyCall compose_notify_call(const NotificationRecord& record, const NotifierIdentity& identity);

} // namespace zelvani::notification
