#include "app/commands/commands.h"
#include "app/print_gtk.h"
#include "bridge/command_args.h"
#include "support/run_on_main_glib.h"

namespace zelvani::app {

void add_print_page_command(Application& application)
{
    application.bridge().commands().add("print_page", [&application](bridge::CommandCall call) {
        const bool started = application.tasks().spawn([&application, resolver = call.resolver,
                                                        window_label = call.window_label,
                                                        webview_label = call.webview_label] {
            // Only a window's own web view can be printed from here.
            const auto window = application.windows().find(window_label);
            if (!window || window->webview_label != webview_label) {
                resolver.reject(
                    bridge::invalid_args("print_page", "webview", "current webview is not a window's webview"));
                return;
            }
            // The page printed is the one on screen when the main thread
            // gets here, not the one that asked.
            const bool posted = support::run_on_main([&application, window_label] {
                if (auto current = application.windows().find(window_label))
                    print_page(current->window, current->webview);
            });
            if (!posted) {
                resolver.reject("runtime error: failed to send message to the webview");
                return;
            }
            resolver.resolve(nullptr);
        });
        if (!started)
            call.resolver.reject("runtime error: failed to send message to the webview");
    });
}

} // namespace zelvani::app
