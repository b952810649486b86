#include "startup/server_warmup_gtk.h"

#include "connect/connect.h"
#include "connect/early_check.h"
#include "connect/server_base.h"
#include "connect/server_check_process.h"

#include <webkit2/webkit2.h>

#include <string>

namespace zelvani::startup {

namespace {

std::optional<url::Url> server_config_address(const app::Application& application)
{
    return connect::config_address_from(connect::read_server_variable(), application.config().default_server_base);
}

} // namespace

void start_early_server_check(app::Application& application)
{
    auto* early_check = application.state().get<connect::EarlyCheck>();
    const auto address = server_config_address(application);
    if (!early_check || !address)
        return; // the first connect checks, and fails, as it would anyway
    early_check->start(*address, application.tasks(), [](const url::Url& config_address) {
        return connect::check_server_in_own_process(config_address, connect::server_check_program());
    });
}

void prefetch_server_name(const app::Application& application, WebKitWebContext* context)
{
    const auto address = server_config_address(application);
    if (!address || address->hostname().empty())
        return;
    webkit_web_context_prefetch_dns(context, std::string(address->hostname()).c_str());
}

} // namespace zelvani::startup
