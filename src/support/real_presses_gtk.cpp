#include "support/real_presses_gtk.h"

#include "support/run_on_main_glib.h"

namespace zelvani::support {

namespace {

constexpr const char* presses_key = "zelvani-real-presses";

// A double click arrives as two presses and a third event that repeats the
// second; only the presses count. Handlers connected here run before the
// view's own, which hands the event to the page.
gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data)
{
    if (event->type == GDK_BUTTON_PRESS)
        static_cast<RealPresses*>(data)->note(RealPresses::Clock::now());
    return FALSE;
}

// A finger on a touch screen: the engine takes touches as they come, so no
// button press follows.
gboolean on_touch(GtkWidget*, GdkEventTouch* event, gpointer data)
{
    if (event->type == GDK_TOUCH_BEGIN)
        static_cast<RealPresses*>(data)->note(RealPresses::Clock::now());
    return FALSE;
}

// Ctrl or Shift alone asks for nothing, and a key held down counts once
// however often it repeats.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data)
{
    if (!event->is_modifier)
        static_cast<RealPresses*>(data)->note_key_down(event->hardware_keycode, event->time, RealPresses::Clock::now());
    return FALSE;
}

gboolean on_key_release(GtkWidget*, GdkEventKey* event, gpointer data)
{
    static_cast<RealPresses*>(data)->note_key_up(event->hardware_keycode);
    return FALSE;
}

// The view gets the keys only while it has the keyboard; a key let go after
// the focus moved on (to the find bar, to another window) is released
// where this never hears it.
gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer data)
{
    static_cast<RealPresses*>(data)->forget_held_keys();
    return FALSE;
}

} // namespace

RealPresses& real_presses_of(GtkWidget* widget)
{
    assert_main_thread();
    if (auto* presses = static_cast<RealPresses*>(g_object_get_data(G_OBJECT(widget), presses_key)))
        return *presses;
    auto* presses = new RealPresses();
    // Freed when the widget is finalized, after its handlers are gone.
    g_object_set_data_full(G_OBJECT(widget), presses_key, presses,
                           [](gpointer data) { delete static_cast<RealPresses*>(data); });
    gtk_widget_add_events(widget,
                          GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK
                              | GDK_TOUCH_MASK);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(on_button_press), presses);
    g_signal_connect(widget, "key-press-event", G_CALLBACK(on_key_press), presses);
    g_signal_connect(widget, "key-release-event", G_CALLBACK(on_key_release), presses);
    g_signal_connect(widget, "focus-out-event", G_CALLBACK(on_focus_out), presses);
    g_signal_connect(widget, "touch-event", G_CALLBACK(on_touch), presses);
    return *presses;
}

} // namespace zelvani::support
