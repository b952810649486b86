/*
 * Hands GLib's download directory to download_folder, turning a null into nullopt, because a
 * std::string cannot be built from null.
 */
#include "download/download_folder_glib.h"

#include "download/download_files.h"

#include <glib.h>

namespace zelvani::download {

std::filesystem::path desktop_download_folder()
{
    const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    return download_folder(configured ? std::optional<std::string>(configured) : std::nullopt, g_get_home_dir());
}

} // namespace zelvani::download
