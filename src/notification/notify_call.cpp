/*
 * Turns a record and the sender's identity into the arguments of one Notify call. A title or icon
 * that is present but empty is kept, since value_or falls back only when unset.
 */
#include "notification/notify_call.h"

namespace zelvani::notification {

NotifyCall compose_notify_call(const NotificationRecord& record, const NotifierIdentity& identity)
{
    NotifyCall call;
    call.app_name = identity.executable_name;
    call.app_icon = record.icon.value_or(identity.executable_name);
    call.summary = record.title.value_or(identity.product_name);
    call.body = record.body.value_or(std::string());
    if (record.sound)
        call.hints.emplace("sound-name", *record.sound);
    return call;
}

} // namespace zelvani::notification
