#pragma once

#include "app/platform.h"
#include "bridge/bridge.h"
#include "config/app_config.h"
#include "config/command_authority.h"
#include "connect/early_check.h"
#include "connect/server_check_program.h"
#include "notification/notification_plugin.h"
#include "origins/allowed.h"
#include "support/task_runner.h"
#include "windows/window_registry.h"

#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace zelvani::app {

// The application handle: everything commands and hooks reach. Created once
// by `main()` before the toolkit starts and kept until the process ends;
// passed by reference, never found through a global.
class Application {
public:
    // Draws the invoke key, builds the command authority from the static
    // grant and registers the plugins in order. The
    // commands are installed by the toolkit layer, which they need; the
    // desktop's services come in through `platform`. `server_variable` is
    // ZELVANI_SERVER as the process started with it
    // (connect::take_server_variable()).
    static std::expected<std::unique_ptr<Application>, std::string> create(const config::AppConfig& config,
                                                                           Platform platform,
                                                                           std::optional<std::string> server_variable);

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const config::AppConfig& config() const { return m_config; }
    // The raw bytes of ZELVANI_SERVER, or nullopt when it was unset: every
    // connect and the server's warm-up use this copy, since no child may
    // find it in the environment.
    const std::optional<std::string>& server_variable() const { return m_server_variable; }
    // The origins window `main` may show: none until the server has
    // answered once.
    origins::Allowed& allowed() { return m_allowed; }
    // The server check queued at start, which the first connect may adopt.
    connect::EarlyCheck& early_check() { return m_early_check; }
    connect::ServerChecks& server_checks() { return m_server_checks; }
    config::CommandAuthority& authority() { return *m_authority; }
    bridge::Bridge& bridge() { return *m_bridge; }
    notification::NotificationPlugin& notifications() { return *m_notifications; }
    support::TaskRunner& tasks() { return *m_tasks; }
    windows::WindowRegistry& windows() { return m_windows; }

private:
    Application(const config::AppConfig& config, std::unique_ptr<support::TaskRunner> tasks,
                std::optional<std::string> server_variable)
        : m_config(config),
          m_server_variable(std::move(server_variable)),
          m_tasks(std::move(tasks))
    {
    }

    const config::AppConfig& m_config;
    const std::optional<std::string> m_server_variable;
    origins::Allowed m_allowed;
    connect::EarlyCheck m_early_check;
    connect::ServerChecks m_server_checks;
    std::unique_ptr<config::CommandAuthority> m_authority;
    std::unique_ptr<bridge::Bridge> m_bridge;
    std::shared_ptr<notification::NotificationPlugin> m_notifications;
    std::unique_ptr<support::TaskRunner> m_tasks;
    windows::WindowRegistry m_windows;
};

} // namespace zelvani::app
