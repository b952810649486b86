#include "app/commands/commands.h"
#include "config/builtin_capabilities.h"
#include "config/window_settings.h"
#include "connect/connect.h"
#include "connect/early_check.h"
#include "connect/server_check_program.h"
#include "origins/allowed.h"
#include "support/run_on_main_glib.h"
#include "windows/web_app_view_gtk.h"

#include <webkit2/webkit2.h>

namespace zelvani::app {

namespace {

// Asks window `main` to load `address`. Callable from any thread: the
// window's existence is checked here, the navigation itself is posted to the
// main thread, where the window may meanwhile have closed (then nothing
// happens, as with any navigation of a closed window).
std::expected<void, std::string> navigate_main(Application& application, const url::Url& address)
{
    if (!application.windows().find(config::MainWindowSettings::label))
        return std::unexpected(std::string(connect::no_window_text));
    const bool posted = support::run_on_main([&application, href = std::string(address.href())] {
        if (auto window = application.windows().find(config::MainWindowSettings::label); window && window->view)
            window->view->load_connect_address(href);
    });
    if (!posted)
        return std::unexpected(std::string("failed to send message to the webview"));
    return {};
}

} // namespace

void add_connect_command(Application& application)
{
    application.bridge().commands().add("connect", [&application](bridge::CommandCall call) {
        // The server check blocks for up to its deadline: never on the main loop.
        const bool started = application.tasks().spawn([&application, resolver = call.resolver] {
            const connect::ConnectEnvironment environment {
                .server_variable = application.server_variable(),
                .default_base = application.config().default_server_base,
                .check_server =
                    [&application](const url::Url& address) {
                        if (auto early = application.early_check().adopt(address))
                            return std::move(*early);
                        return application.server_checks().run(address);
                    },
                .allowed = application.allowed(),
                .register_server_capability =
                    [&application](const std::string& origin) {
                        return application.authority().add_capability(config::server_capability(origin));
                    },
                .navigate_main =
                    [&application](const url::Url& address) { return navigate_main(application, address); },
            };
            auto connected = connect::run_connect(environment);
            if (connected)
                resolver.resolve(nullptr);
            else
                resolver.reject(connected.error());
        });
        if (!started)
            call.resolver.reject("failed to start the server check");
    });
}

} // namespace zelvani::app
