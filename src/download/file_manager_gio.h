#pragma once

#include <filesystem>
#include <functional>

namespace zelvani::download {

// Asks the desktop's file manager to show `file` selected in its folder
// (org.freedesktop.FileManager1.ShowItems on the session bus). When no file
// manager answers, `fallback` runs instead. Returns at once; the call
// completes on the main loop. Main thread only.
void show_in_file_manager(const std::filesystem::path& file, std::function<void()> fallback);

} // namespace zelvani::download
