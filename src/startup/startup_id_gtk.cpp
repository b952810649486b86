/*
 * Moves the startup id out of the environment into a string the caller holds, then from that
 * string to whichever display backend GDK opened.
 */
#include "startup/startup_id_gtk.h"

#include "support/run_on_main_glib.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif
#ifdef GDK_WINDOWING_WAYLAND
#include <gdk/gdkwayland.h>
#endif

namespace zelvani::startup {

std::string take_desktop_startup_id()
{
    const char* id = g_getenv("DESKTOP_STARTUP_ID");
    if (!id)
        return {};
    // Copied before the unset, because g_getenv returns a pointer into the environment that
    // g_unsetenv may invalidate.
    std::string taken(id);
    g_unsetenv("DESKTOP_STARTUP_ID");
    return taken;
}

void give_startup_id_to_display(const std::string& startup_id)
{
    support::assert_main_thread();
    // The toolkit drops an id that is not UTF-8 too.
    if (startup_id.empty() || !g_utf8_validate(startup_id.c_str(), -1, nullptr))
        return;
    GdkDisplay* display = gdk_display_get_default();
#ifdef GDK_WINDOWING_X11
    // Both backends can be compiled in, so the display's type picks the call at run time.
    if (GDK_IS_X11_DISPLAY(display))
        gdk_x11_display_set_startup_notification_id(display, startup_id.c_str());
#endif
#ifdef GDK_WINDOWING_WAYLAND
    if (GDK_IS_WAYLAND_DISPLAY(display))
        gdk_wayland_display_set_startup_notification_id(display, startup_id.c_str());
#endif
}

} // namespace zelvani::startup
