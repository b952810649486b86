#include "startup/website_data_gtk.h"

#include "support/run_on_main_glib.h"

#include <glib/gstdio.h>

#include <string>

namespace zelvani::startup {

std::string default_website_data_directory()
{
    const char* program = g_get_prgname();
    if (!program)
        return {};
    g_autofree char* directory = g_build_filename(g_get_user_data_dir(), program, nullptr);
    return directory;
}

void keep_cookies_across_restarts(WebKitWebContext* context, const std::string& data_folder)
{
    support::assert_main_thread();
    WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(context);
    if (webkit_website_data_manager_is_ephemeral(manager))
        return; // a private context keeps nothing on disk, cookies included
    // The folder where the engine keeps this program's website data (local
    // storage, the HSTS list and the rest). A context made with its own
    // directory names it; the default context leaves it unset and uses the
    // desktop's data directory followed by the program name.
    const char* own = webkit_website_data_manager_get_base_data_directory(manager);
    const std::string directory = own ? own : data_folder;
    if (directory.empty())
        return;
    // The store is opened by the engine's network process, which does not
    // make missing folders; on a first start nothing has made this one yet.
    g_mkdir_with_parents(directory.c_str(), 0700);
    g_autofree char* path = g_build_filename(directory.c_str(), "cookies.sqlite", nullptr);
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager), path,
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

} // namespace zelvani::startup
