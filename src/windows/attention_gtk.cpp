/*
 * Sets the urgency hint on window `main` when its user is not looking, and takes it off a window
 * once that window becomes active.
 */
#include "windows/attention_gtk.h"

#include "config/window_settings.h"
#include "support/run_on_main_glib.h"
#include "windows/window_state_gtk.h"

namespace zelvani::windows {

namespace {

void on_active_changed(GtkWindow* window, GParamSpec*, gpointer)
{
    support::assert_main_thread();
    // The property changes when the window loses focus as well as when it gains it; only the gain
    // may clear the hint.
    if (gtk_window_is_active(window))
        gtk_window_set_urgency_hint(window, FALSE);
}

} // namespace

void ask_for_attention_unless_looking(const WindowRegistry& registry)
{
    support::assert_main_thread();
    const auto main = registry.find(config::MainWindowSettings::label);
    if (!main || user_is_looking(window_state_queries(main->window)))
        return;
    gtk_window_set_urgency_hint(main->window, TRUE);
}

void end_attention_when_active(GtkWindow* window)
{
    support::assert_main_thread();
    g_signal_connect(window, "notify::is-active", G_CALLBACK(on_active_changed), nullptr);
}

} // namespace zelvani::windows
