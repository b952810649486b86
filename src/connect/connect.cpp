#include "connect/connect.h"

#include "connect/allowed_origins.h"
#include "connect/config_document.h"
#include "connect/server_base.h"

namespace zelvani::connect {

std::optional<url::Url> config_address_from(const std::optional<std::string>& server_variable,
                                            std::string_view default_base)
{
    auto address = url::Url::parse(server_base_from(server_variable, default_base) + "/api/config");
    if (!address)
        return std::nullopt;
    return std::move(*address);
}

std::expected<void, std::string> run_connect(const ConnectEnvironment& environment)
{
    const std::string base = server_base_from(environment.server_variable, environment.default_base);

    // An address that does not even parse is a server we cannot reach, not a
    // separate error: the page offers a retry either way.
    const auto config_address = config_address_from(environment.server_variable, environment.default_base);
    if (!config_address)
        return std::unexpected(std::string(offline_text));
    const auto body = environment.check_server(*config_address);
    if (!body)
        return std::unexpected(std::string(offline_text));

    const std::optional<std::string> issuer = sign_in_issuer(*body);

    const auto app_address = url::Url::parse(base + "/app/");
    if (!app_address)
        return std::unexpected(app_address.error());
    std::vector<origins::Origin> origins = allowed_origins(*app_address, issuer);
    // A server whose web app would have no origin of its own is none we can show.
    if (origins.empty())
        return std::unexpected(std::string(offline_text));

    // An empty list means no connect has succeeded yet, so the server's pages
    // hold no grant. The test and the registration are not one atomic step:
    // two overlapping first calls may both register, which the authority
    // tolerates. Later calls never re-grant, even for a changed origin.
    if (environment.allowed.empty()) {
        if (auto registered = environment.register_server_capability(origins.front().serialisation()); !registered)
            return std::unexpected(std::move(registered.error()));
    }

    // Before navigating, so the navigation policy admits the application.
    environment.allowed.replace(std::move(origins));

    if (auto navigated = environment.navigate_main(*app_address); !navigated)
        return std::unexpected(std::move(navigated.error()));
    return {};
}

} // namespace zelvani::connect
