/*
 * Captures one window pointer in three closures that ask GTK for the focused, minimised and
 * visible state each time they are called, so no answer is cached here.
 */
#include "windows/window_state_gtk.h"

#include "support/run_on_main_glib.h"

namespace zelvani::windows {

namespace {

// A window that has no native window yet has no state to ask about.
constexpr int no_native_window = 1;

} // namespace

WindowStateQueries window_state_queries(GtkWindow* window)
{
    support::assert_main_thread();
    return WindowStateQueries {
        .focused = [window]() -> std::expected<bool, int> { return gtk_window_is_active(window) != FALSE; },
        .minimised = [window]() -> std::expected<bool, int> {
            // GTK gives the widget its native window only when it is realized. Until then this is
            // null and the query returns an error, not false.
            GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
            if (!native)
                return std::unexpected(no_native_window);
            return (gdk_window_get_state(native) & GDK_WINDOW_STATE_ICONIFIED) != 0;
        },
        .visible = [window]() -> std::expected<bool, int> {
            return gtk_widget_is_visible(GTK_WIDGET(window)) != FALSE;
        },
    };
}

} // namespace zelvani::windows
