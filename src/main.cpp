// The shell's entry: assembles the fixed configuration, then hands the
// application to the toolkit until window `main` is closed.

#include "app/application.h"
#include "config/app_config.h"
#include "connect/server_base.h"
#include "startup/platform_glib.h"
#include "startup/run_gtk.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <utility>

namespace {

constexpr std::size_t startup_stack_size = 8 * 1024 * 1024;

struct ConfigTask {
    std::optional<zelvani::config::AppConfig> config;
};

void* build_config(void* data)
{
    auto& task = *static_cast<ConfigTask*>(data);
    try {
        task.config = zelvani::config::build_app_config();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "start-up thread failed: %s\n", error.what());
    }
    return nullptr;
}

// The configuration is assembled on a thread with a generous stack, so that
// growing it never risks the main thread's stack, which the toolkit needs.
std::optional<zelvani::config::AppConfig> assemble_config()
{
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, startup_stack_size);
    ConfigTask task;
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, build_config, &task);
    pthread_attr_destroy(&attributes);
    if (started != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", std::strerror(started));
        return std::nullopt;
    }
    pthread_join(thread, nullptr);
    if (!task.config)
        std::fprintf(stderr, "the generated configuration failed during creation\n");
    return std::move(task.config);
}

} // namespace

int main()
{
    try {
        // First, before the program starts any thread: the engine's web processes
        // and every other child inherit the environment, and the server's
        // address may carry its user name and password.
        auto server_variable = zelvani::connect::take_server_variable();
        static const auto config = assemble_config();
        if (!config)
            return zelvani::startup::exit_fatal;
        // The application outlives the event loop on purpose: tasks still in
        // flight (a server check waiting on a slow network) may hold on to it,
        // and the process ends here without unwinding under their feet.
        auto application = zelvani::app::Application::create(*config, zelvani::startup::desktop_platform(),
                                                             std::move(server_variable));
        if (!application) {
            std::fprintf(stderr, "error while running Zelvani: %s\n", application.error().c_str());
            return zelvani::startup::exit_fatal;
        }
        const int status = zelvani::startup::run(**application);
        std::fflush(nullptr);
        std::_Exit(status);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "error while running Zelvani: %s\n", error.what());
        return zelvani::startup::exit_fatal;
    }
}
