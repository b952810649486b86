#pragma once

#include <expected>
#include <string>

namespace zelvani::notification {

// The notification plugin's two page scripts, rendered with their fixed
// values: the page's Notification (a plugin page script, run as a function
// body) and the page API's `notification` namespace (a top-level script the
// bridge runs after the page API object).
struct NotificationPageScripts {
    static std::expected<NotificationPageScripts, std::string> render();

    std::string shim;
    std::string page_api_namespace;
};

} // namespace zelvani::notification
