#include "config/builtin_capabilities.h"

#include <string>

namespace zelvani::config {

Capability static_capability()
{
    return Capability{
        .identifier = "zelvani-start-page",
        .description = "Lets the local start page ask the shell to connect to the server.",
        .local = true,
        .remote_urls = {},
        .windows = {"main"},
        .webviews = {},
        .permissions = {"allow-connect"},
    };
}

Capability server_capability(std::string_view server_origin)
{
    return Capability{
        .identifier = "zelvani-server",
        .description = {},
        .local = true,
        // "/*" after an origin covers every path, query and fragment of that
        // origin and nothing of another scheme, host or port.
        .remote_urls = {std::string(server_origin) + "/*"},
        .windows = {"main"},
        .webviews = {},
        .permissions = {"allow-enable-notifications", "allow-notify", "allow-print-page"},
    };
}

} // namespace zelvani::config
