#pragma once

#include <string_view>

namespace zelvani::config {

// Window `main`, the shell's only window. Everything not listed keeps the
// toolkit's default for a new window (resizable, decorated, shown and focused).
struct MainWindowSettings {
    static constexpr std::string_view label = "main";
    static constexpr std::string_view webview_label = "main";
    static constexpr std::string_view start_address = "index.html";
    static constexpr std::string_view title = "Zelvani";
    static constexpr int width = 1180;
    static constexpr int height = 820;
    static constexpr int min_width = 360;
    static constexpr int min_height = 560;
    static constexpr bool zoom_hotkeys = false;
};

} // namespace zelvani::config
