#include "startup/run_gtk.h"

#include "app/commands/commands.h"
#include "appearance/desktop_style_gtk.h"
#include "bridge/bridge_gtk.h"
#include "config/window_settings.h"
#include "content/asset_table.h"
#include "content/local_content.h"
#include "content/local_scheme_gtk.h"
#include "download/downloads_gtk.h"
#include "navigation/navigation_gtk.h"
#include "origins/allowed.h"
#include "permissions/permission_questions_gtk.h"
#include "startup/sandbox_gtk.h"
#include "startup/server_warmup_gtk.h"
#include "startup/single_instance_gtk.h"
#include "startup/spelling_gtk.h"
#include "startup/startup_id_gtk.h"
#include "startup/website_data_gtk.h"
#include "support/run_on_main_glib.h"
#include "windows/attention_gtk.h"
#include "windows/desktop_identity_gtk.h"
#include "windows/download_notice_gtk.h"
#include "windows/main_window_gtk.h"
#include "windows/popup_windows_gtk.h"
#include "windows/rendering_mode_gtk.h"
#include "windows/web_app_view_gtk.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zelvani::startup {

namespace {

using app::Application;
using config::MainWindowSettings;
using navigation::NavigationFilter;
using navigation::PopupLoad;
using windows::PopupWindows;
using windows::RenderingMode;

// The start address "index.html" stands for the bare local-content origin,
// whose empty path serves the start page; anything else is joined to it.
std::string start_url()
{
    const std::string_view address = MainWindowSettings::start_address;
    if (address == "index.html")
        return std::string(content::local_origin);
    return std::string(content::local_origin) + "/" + std::string(address);
}

struct Setup {
    Application& application;
    SandboxTrial& sandbox_trial;
    RenderingMode rendering;
    const std::string& data_folder;
    int exit_status = exit_normal;
    std::unique_ptr<PopupWindows> popups;
    std::unique_ptr<windows::WebAppView> main_view;
};

void on_main_window_destroyed(GtkWidget*, gpointer data)
{
    support::assert_main_thread();
    auto& setup = *static_cast<Setup*>(data);
    setup.application.windows().remove(MainWindowSettings::label);
    // Pop-ups belong to the web app in window `main`: they go with it, and
    // closing it ends the program.
    setup.popups->close_all();
    setup.main_view.reset();
    gtk_main_quit();
}

gboolean on_setup(gpointer data)
{
    auto& setup = *static_cast<Setup*>(data);
    auto& application = setup.application;
    const bridge::CallSite site { std::string(MainWindowSettings::label),
                                  std::string(MainWindowSettings::webview_label) };
    setup.sandbox_trial.decide(webkit_web_context_get_default());
    setup.popups = std::make_unique<PopupWindows>(application.allowed(), application.windows(), setup.rendering);
    PopupWindows* popups = setup.popups.get();
    // The pop-ups go before the setup does.
    const windows::ViewServices services {
        application.allowed(), setup.rendering,
        [popups](windows::WebAppView& opener, WebKitNavigationAction* action, PopupLoad load) {
            return popups->open(opener, action, load);
        },
        [] {} // window `main` closes itself
    };
    auto view = windows::create_main_window(
        application.config(), start_url(), services,
        windows::MainViewParts {
            .filter_folder = setup.data_folder.empty() ? setup.data_folder : setup.data_folder + "/navigation-filter",
            .answers_file = setup.data_folder.empty() ? setup.data_folder
                                                      : setup.data_folder + "/" + permissions::answers_file_name,
            .bridge = application.bridge(),
            .site = site,
            .sharing = [popups] { return popups->open_webviews(); },
        });
    if (!view) {
        std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n", view.error().c_str());
        setup.exit_status = exit_fatal;
        gtk_main_quit();
        return G_SOURCE_REMOVE;
    }
    setup.main_view = std::move(*view);
    windows::WebAppView& main_view = *setup.main_view;
    open_server_connection(application, main_view.webview());
    application.windows().add(
        site.window_label,
        windows::WindowEntry { main_view.window(), main_view.webview(), site.webview_label, &main_view });
    // The handler borrows the setup, which `run()` keeps until the event
    // loop has ended: it outlives every window.
    g_signal_connect(main_view.window(), "destroy", G_CALLBACK(on_main_window_destroyed), &setup);
    return G_SOURCE_REMOVE;
}

} // namespace

int run(Application& application)
{
    support::mark_main_thread();

    // The toolkit sees a fixed argument list: the shell reads no arguments,
    // and ones the user gave must not reach toolkit option parsing either.
    int argc = 1;
    char program[] = "zelvani";
    char* argv_storage[] = { program, nullptr };
    char** argv = argv_storage;
    g_autoptr(GError) error = nullptr;
    windows::adopt_desktop_identity(application.config());
    // Every change to the environment comes first, while no other thread
    // can read it: from here on the instance claim's bus connection, the
    // early check's worker and the toolkit's and engine's threads do. (The
    // engine's allocator starts a thread as its library loads; that one
    // never reads it.)
    const std::string launch_startup_id = take_desktop_startup_id();
    const RenderingMode rendering = windows::detect_rendering_mode();
    windows::prepare_engine_for(rendering);
    // Before anything starts the engine or opens the display: a later launch
    // only hands over to the copy that runs.
    // The program has its name by now, which names its data folder; every
    // part that keeps files there gets this one answer.
    const std::string data_folder = default_website_data_directory();
    auto instance = claim_instance(application.config().identifier, data_folder, launch_startup_id);
    if (!instance)
        return instance.error().exit_status;
    start_early_server_check(application);
    (*instance)->on_activate([&application](const std::string& startup_id) {
        const auto window = application.windows().find(MainWindowSettings::label);
        if (!window)
            return; // still starting: the window shows on its own
        if (!startup_id.empty())
            gtk_window_set_startup_id(window->window, startup_id.c_str());
        gtk_window_present(window->window);
    });
    if (!gtk_init_with_args(&argc, &argv, nullptr, nullptr, nullptr, &error)) {
        std::fprintf(stderr, "Failed to initialize gtk backend!: %s\n",
                     error ? error->message : "the display could not be opened");
        return exit_fatal;
    }
    give_startup_id_to_display(launch_startup_id);
    // From the first frame on, the window and the pages follow the desktop's light or dark style.
    const appearance::DesktopStyle desktop_style;

    // The sandbox launcher's trial run takes a while: it runs while the
    // engine's context is set up and the loop starts, and is waited for just
    // before the web view is made.
    SandboxTrial sandbox_trial;
    const auto& config = application.config();
    windows::keep_x11_class_names(config);
    windows::install_default_window_icon(config.default_window_icon);
    WebKitWebContext* context = webkit_web_context_get_default();
    keep_cookies_across_restarts(context, data_folder);
    check_spelling(context);
    prefetch_server_name(application, context);
    content::register_local_scheme(context, content::compiled_asset_table(), config.security.content_security_policy);
    bridge::register_ipc_scheme(context, application.bridge(), [&application](WebKitWebView* webview) {
        std::optional<bridge::CallSite> site;
        if (auto label = application.windows().label_of(webview))
            site = bridge::CallSite { *label, application.windows().find(*label)->webview_label };
        return site;
    });
    app::install_commands(application);
    // A notification while the user looks elsewhere makes window `main` ask for attention.
    application.notifications().when_shown([&application] {
        support::run_on_main_now_or_later(
            [&application] { windows::ask_for_attention_unless_looking(application.windows()); });
    });
    download::follow_downloads(
        context,
        [&application](WebKitWebView* webview) {
            windows::WebAppView* view = application.windows().view_of(webview);
            return view ? view->download_place() : download::DownloadPlace {};
        },
        [&application](WebKitWebView* webview, const std::string& name) {
            windows::notify_saved_download(application.windows(), application.notifications(), webview, name);
        });

    // The window is made once the loop runs, as the toolkit's "ready" moment.
    Setup setup { application, sandbox_trial, rendering, data_folder, exit_normal, nullptr, nullptr };
    g_idle_add(on_setup, &setup);
    gtk_main();
    // Tasks still running (a server check) learn that their answer can no
    // longer be delivered.
    support::stop_main_work();
    return setup.exit_status;
}

} // namespace zelvani::startup
