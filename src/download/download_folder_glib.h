#pragma once

#include <filesystem>

namespace zelvani::download {

// The desktop's Downloads folder (download_folder in download_files.h), as
// GLib reads it from the user's user-dirs.dirs. GLib reads that file once
// per process. Main thread only.
std::filesystem::path desktop_download_folder();

} // namespace zelvani::download
