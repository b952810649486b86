#pragma once

#include "config/app_config.h"
#include "windows/web_app_view_gtk.h"

#include <gtk/gtk.h>

#include <expected>
#include <memory>
#include <string>

namespace zelvani::windows {

// Sets the icon every window of the process gets; must run before the first
// window is built. Main thread only.
void install_default_window_icon(const config::WindowIcon& icon);

// Builds and shows window `main`, with the X11 class names of `config`'s
// identity, and its view (web_app_view_gtk.h), which then loads
// `start_url`. The toolkit owns the window once it is shown (it lives until
// the user closes it); the caller owns the view, and lets it go as the
// window is destroyed. Main thread only.
std::expected<std::unique_ptr<WebAppView>, std::string> create_main_window(const config::AppConfig& config,
                                                                           const std::string& start_url,
                                                                           const ViewServices& services,
                                                                           MainViewParts main);

} // namespace zelvani::windows
