#include "startup/server_warmup_gtk.h"

#include "connect/connect.h"
#include "connect/early_check.h"
#include "connect/server_check_program.h"
#include "support/gobject_ptr_glib.h"

#include <webkit2/webkit2.h>

#include <string>

namespace zelvani::startup {

namespace {

std::optional<url::Url> server_config_address(const app::Application& application)
{
    return connect::config_address_from(application.server_variable(), application.config().default_server_base);
}

} // namespace

void start_early_server_check(app::Application& application)
{
    const auto address = server_config_address(application);
    if (!address)
        return; // the first connect checks, and fails, as it would anyway
    connect::ServerChecks& checks = application.server_checks();
    application.early_check().start(*address, application.tasks(),
                                    [&checks](const url::Url& config_address) { return checks.run(config_address); });
}

void prefetch_server_name(const app::Application& application, WebKitWebContext* context)
{
    const auto address = server_config_address(application);
    if (!address || address->hostname().empty())
        return;
    // The temporary string supplies the terminating null the C call needs and lives until that
    // call returns.
    webkit_web_context_prefetch_dns(context, std::string(address->hostname()).c_str());
}

void open_server_connection(const app::Application& application, WebKitWebView* window_view)
{
    const auto address = server_config_address(application);
    if (!address || (address->scheme() != "http" && address->scheme() != "https"))
        return;
    // The engine offers no call for this; it opens the connection as soon as
    // a view asks to load an address, before that load is even decided. So
    // a view that is gone at once asks for the server's bare origin (no user
    // name or password): the connection opens, and the load goes with the
    // view before it can be decided, so no request is ever sent for it.
    // Related to the window's view, it starts no web process of its own.
    const auto probe = support::GObjectPtr<WebKitWebView>::retain(
        WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(window_view)));
    webkit_web_view_load_uri(probe.get(), (address->origin() + "/").c_str());
}

} // namespace zelvani::startup
