#pragma once

#include "config/app_config.h"
#include "windows/rendering_mode.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <expected>
#include <functional>
#include <string>

namespace zelvani::windows {

// Window `main` with its one web view. The window owns the web view; the
// toolkit owns the window once it is shown (it lives until the user closes it).
struct MainWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* webview = nullptr;
};

// Sets the icon every window of the process gets; must run before the first
// window is built. Main thread only.
void install_default_window_icon(const config::WindowIcon& icon);

// Builds and shows window `main` on the engine's default context, with the
// X11 class names of `config`'s identity, its web view drawing in
// `rendering`'s mode. `prepare`
// runs on the new web view before it loads anything (policies, handlers,
// scripts), then the view loads `start_url`. Main thread only.
std::expected<MainWindow, std::string> create_main_window(
    const config::AppConfig& config, const std::string& start_url, RenderingMode rendering,
    const std::function<std::expected<void, std::string>(WebKitWebView*)>& prepare);

} // namespace zelvani::windows
