#include "windows/desktop_identity_gtk.h"

#include "support/run_on_main_glib.h"

namespace zelvani::windows {

// Three names, each for the reader that needs it:
// - The program name is the reverse-DNS identifier, the desktop entry's ID
//   (com.holtvenster.zelvani.desktop). The toolkit announces it as the Wayland
//   app id, where a compositor matches windows to launchers by it alone (a
//   window's own icon is ignored there). The engine also names its cache and
//   data folders after it, so they carry the same identity.
// - On X11, WM_CLASS keeps the names it always had: the class "Zelvani" is
//   what StartupWMClass in the desktop entry matches, and the instance is the
//   executable's name, as for any program started by that name.
// - Notifications are named by the running executable's file name
//   (app_name and app_icon), looked up from /proc, not from any of these.
void adopt_desktop_identity(const config::AppConfig& config)
{
    g_set_prgname(config.identifier.c_str());
}

void keep_x11_class_names(const config::AppConfig& config)
{
    support::assert_main_thread();
    // The toolkit derives the class from the program name; without this every
    // further window (the print dialog) would be of class
    // "Com.holtvenster.zelvani".
    gdk_set_program_class(config.product_name.c_str());
}

void name_x11_window(GtkWindow* window, const config::AppConfig& config)
{
    support::assert_main_thread();
    // Deprecated because most programs never need to differ from the program
    // name; this one does, and the toolkit offers no other way to set the
    // instance name. Wayland ignores it.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_window_set_wmclass(window, config.executable_name.c_str(), config.product_name.c_str());
    G_GNUC_END_IGNORE_DEPRECATIONS
}

} // namespace zelvani::windows
