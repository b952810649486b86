#include "notification/notify_request.h"

#include "notification/truncate.h"

#include <string>

namespace zelvani::notification {

NotificationRecord notify_request_record(NotificationRecord fresh, std::string_view title, std::string_view body)
{
    fresh.title = std::string(first_scalar_values(title, kNotifyTitleLimit));
    fresh.body = std::string(first_scalar_values(body, kNotifyBodyLimit));
    return fresh;
}

} // namespace zelvani::notification
