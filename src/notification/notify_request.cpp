/*
 * Fills the title and body of a ready record with prefixes cut by first_scalar_values; the other
 * fields, id included, pass through.
 */
#include "notification/notify_request.h"

#include "notification/truncate.h"

#include <string>

namespace zelvani::notification {

NotificationRecord notify_request_record(NotificationRecord fresh, std::string_view title, std::string_view body)
{
    fresh.title = std::string(first_scalar_values(title, notify_title_limit));
    fresh.body = std::string(first_scalar_values(body, notify_body_limit));
    return fresh;
}

} // namespace zelvani::notification
