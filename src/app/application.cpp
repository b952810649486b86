#include "app/application.h"

#include "app/plugins.h"
#include "notification/executable_name.h"
#include "notification/notification_bridge_plugin.h"
#include "notification/notification_page_scripts.h"
#include "origins/allowed.h"

namespace zelvani::app {

std::expected<std::unique_ptr<Application>, std::string> Application::create(const config::AppConfig& config,
                                                                             Platform platform,
                                                                             std::optional<std::string> server_variable)
{
    std::unique_ptr<Application> application(
        new Application(config, std::move(platform.tasks), std::move(server_variable)));

    auto authority = config::build_command_authority();
    if (!authority)
        return std::unexpected(authority.error());
    application->m_authority = std::move(*authority);

    auto notification_scripts = notification::NotificationPageScripts::render();
    if (!notification_scripts)
        return std::unexpected(notification_scripts.error());

    const auto& security = config.security;
    bridge::Bridge::Setup setup {
        .authority = [&authority = *application->m_authority](std::string_view key, std::string_view window,
                                                              std::string_view webview,
                                                              const config::CallOrigin& origin)
            -> std::expected<void, std::string> {
            return authority.allows(key, window, webview, origin);
        },
        .scripts = {
            .freeze_prototype = security.freeze_prototype ? bridge::FreezePrototype::On : bridge::FreezePrototype::Off,
            .page_api = config.page_api_global ? bridge::PageApiGlobal::On : bridge::PageApiGlobal::Off,
            .page_api_namespaces = { std::move(notification_scripts->page_api_namespace) },
        },
    };
    auto bridge = bridge::Bridge::create(std::move(setup));
    if (!bridge)
        return std::unexpected(bridge.error());
    application->m_bridge = std::move(*bridge);

    // Notifications name the program as it is installed, whatever the file
    // is called; fall back to the configured name if /proc cannot tell.
    auto executable = notification::running_executable_name();
    application->m_notifications = std::make_shared<notification::NotificationPlugin>(
        notification::NotifierIdentity { executable ? *executable : config.executable_name, config.product_name },
        // Delivery only starts asynchronous bus calls, which complete on the
        // main loop; run it where it is asked for, on the main thread, so no
        // worker is ever occupied by a notification server.
        [](std::function<void()> task) { task(); }, std::move(platform.desktop_bus));

    auto page_scripts = bridge::PluginPageScripts::render();
    if (!page_scripts)
        return std::unexpected(page_scripts.error());
    // The registry order is the order of the plugins' page scripts: the
    // application's plugins first, then the built-in ones.
    auto& plugins = application->m_bridge->plugins();
    plugins.add(notification::bridge_plugin(application->m_notifications, std::move(notification_scripts->shim)));
    plugins.add(command_free_plugin("opener"));
    plugins.add(page_script_plugin("path", std::move(page_scripts->path_separators)));
    plugins.add(page_script_plugin("event", std::move(page_scripts->event_internals)));
    plugins.add(page_script_plugin("window", std::move(page_scripts->drag_region)));
    return application;
}

} // namespace zelvani::app
