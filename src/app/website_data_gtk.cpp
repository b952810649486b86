#include "app/website_data_gtk.h"

#include "support/run_on_main.h"

#include <glib/gstdio.h>

namespace zelvani::app {

void keep_cookies_across_restarts(WebKitWebContext* context)
{
    support::assert_main_thread();
    WebKitWebsiteDataManager* manager = webkit_web_context_get_website_data_manager(context);
    // The engine names this directory after the program's identity under the
    // desktop's data directory; the cookie store follows it wherever that is.
    const char* directory = webkit_website_data_manager_get_base_data_directory(manager);
    if (!directory || webkit_website_data_manager_is_ephemeral(manager))
        return; // nowhere on disk to keep them: cookies stay in memory
    // The store is opened by the engine's network process, which does not
    // make missing folders; on a first start nothing has made this one yet.
    g_mkdir_with_parents(directory, 0700);
    g_autofree char* path = g_build_filename(directory, "cookies.sqlite", nullptr);
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager), path,
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

} // namespace zelvani::app
