#include "app/commands/commands.h"
#include "bridge/command_args.h"
#include "support/run_on_main_glib.h"
#include "windows/web_app_view_gtk.h"

namespace zelvani::app {

void add_print_page_command(Application& application)
{
    application.bridge().commands().add("print_page", [&application](bridge::CommandCall call) {
        support::assert_main_thread();
        // Only a window's own web view can be printed from here.
        const auto window = application.windows().find(call.window_label);
        if (!window || window->webview_label != call.webview_label) {
            call.resolver.reject(
                bridge::invalid_args("print_page", "webview", "current webview is not a window's webview"));
            return;
        }
        // The dialog opens from a main-loop source of its own, after the
        // page has its answer. The page printed is the one on screen when
        // the dialog opens, not the one that asked; a page's call, it
        // counts against the view's print budget as `window.print()` does.
        const bool posted = support::run_on_main([&application, window_label = call.window_label] {
            if (auto current = application.windows().find(window_label); current && current->view)
                current->view->print(windows::PrintAsker::Page);
        });
        if (!posted) {
            call.resolver.reject("runtime error: failed to send message to the webview");
            return;
        }
        call.resolver.resolve(nullptr);
    });
}

} // namespace zelvani::app
