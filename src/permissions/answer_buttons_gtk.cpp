#include "permissions/answer_buttons_gtk.h"

#include "permissions/answer_gate.h"
#include "support/main_loop_later_glib.h"
#include "support/run_on_main_glib.h"
#include "support/screen_reader_gtk.h"
#include "support/signal_glib.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

namespace zelvani::permissions {

using Clock = AnswerGate::Clock;

struct AnswerButtonsState : std::enable_shared_from_this<AnswerButtonsState> {
    GtkWidget* bar = nullptr; // the revealer
    std::vector<GtkWidget*> buttons;
    GtkWindow* window = nullptr; // the window it is in, once it is in one
    AnswerGate gate;
    guint opens = 0; // the timeout for the moment the gate opens
    bool gone = false;

    AnswerButtonsState(GtkWidget* revealer, std::initializer_list<GtkWidget*> answers) : bar(revealer), buttons(answers)
    {
    }
    AnswerButtonsState(const AnswerButtonsState&) = delete;
    AnswerButtonsState& operator=(const AnswerButtonsState&) = delete;
    ~AnswerButtonsState() { stop_timer(); }

    void stop_timer()
    {
        if (opens != 0)
            g_source_remove(std::exchange(opens, 0U));
    }
};

namespace {

using SharedState = std::shared_ptr<AnswerButtonsState>;

// Whole, still and in the window the user works in. A bar sliding in is
// not yet where a press lands, and a window coming to the front (a pop-up
// closed under the pointer) shows the user a bar they have not seen.
bool on_screen(const AnswerButtonsState& state)
{
    auto* revealer = GTK_REVEALER(state.bar);
    return gtk_revealer_get_reveal_child(revealer) && gtk_revealer_get_child_revealed(revealer)
        && gtk_widget_get_mapped(state.bar) && state.window && gtk_window_is_active(state.window);
}

// Brings the gate up to date with what is on screen; `restart` counts the
// delay again from now. Until the gate opens the buttons say so to screen
// readers, and a timeout clears that when it does.
void refresh(AnswerButtonsState& state, bool restart = false)
{
    if (state.gone)
        return;
    const auto now = Clock::now();
    if (restart || !on_screen(state))
        state.gate.hidden();
    if (!state.gate.showing() && on_screen(state))
        state.gate.shown(now);
    state.stop_timer();
    const auto left = state.gate.time_left(now);
    const bool open = left == Clock::duration::zero();
    for (GtkWidget* button : state.buttons)
        support::describe_for_screen_readers(button, open ? "" : not_yet_answerable);
    if (left && !open) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*left).count();
        state.opens = support::run_later(std::chrono::milliseconds(ms), [weak = state.weak_from_this()] {
            if (const auto alive = weak.lock()) {
                alive->opens = 0; // this source ends when it returns
                refresh(*alive);
            }
        });
    }
}

// A press on a button that may not answer yet never reaches it, so the
// button neither shows it pressed nor clicks when it is let go.
gboolean on_button_event(GtkWidget*, GdkEvent* event, gpointer data)
{
    switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_TOUCH_BEGIN:
        return !static_cast<AnswerButtonsState*>(data)->gate.takes_press_at(
            event_moment(Clock::now(), gdk_event_get_time(event)));
    default:
        return FALSE;
    }
}

bool activates_the_focused_button(guint keyval)
{
    switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_space:
    case GDK_KEY_KP_Space:
        return true;
    default:
        return false;
    }
}

// Whether `event` presses one of the buttons: Enter or Space on the one
// with the focus, or Alt and a button's underlined letter.
bool presses_a_button(const AnswerButtonsState& state, const GdkEventKey* event)
{
    GtkWidget* focus = state.window ? gtk_window_get_focus(state.window) : nullptr;
    if (activates_the_focused_button(event->keyval) && std::ranges::find(state.buttons, focus) != state.buttons.end())
        return true;
    const guint modifiers = event->state & static_cast<guint>(gtk_accelerator_get_default_mod_mask());
    if (modifiers != GDK_MOD1_MASK)
        return false;
    const guint letter = gdk_keyval_to_lower(event->keyval);
    return std::ranges::any_of(state.buttons, [letter](GtkWidget* button) {
        GtkWidget* label = gtk_bin_get_child(GTK_BIN(button));
        return GTK_IS_LABEL(label) && gtk_label_get_mnemonic_keyval(GTK_LABEL(label)) == letter;
    });
}

// Every key of the window passes here before the widget with the focus or
// the window's Alt+letter keys see it, so the gate knows which keys are
// down, wherever they went: a key held since before the bar showed repeats
// without a new press.
gboolean on_window_key(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto& state = *static_cast<AnswerButtonsState*>(data);
    if (event->type == GDK_KEY_RELEASE) {
        state.gate.key_released(event->hardware_keycode);
        return FALSE;
    }
    const bool counts = state.gate.key_pressed(event->hardware_keycode, event_moment(Clock::now(), event->time));
    if (state.gone || counts)
        return FALSE;
    return presses_a_button(state, event);
}

void on_window_active(GObject* window, GParamSpec*, gpointer data)
{
    auto& state = *static_cast<AnswerButtonsState*>(data);
    if (!gtk_window_is_active(GTK_WINDOW(window)))
        state.gate.keys_forgotten();
    refresh(state);
}

void on_shown_or_hidden(GtkWidget*, gpointer data)
{
    refresh(*static_cast<AnswerButtonsState*>(data));
}

void on_revealed(GObject*, GParamSpec*, gpointer data)
{
    refresh(*static_cast<AnswerButtonsState*>(data));
}

// The bar learns its window once it is put in one, and watches it as long
// as the bar lives.
void on_hierarchy_changed(GtkWidget* bar, GtkWidget*, gpointer data)
{
    const SharedState state = static_cast<AnswerButtonsState*>(data)->shared_from_this();
    GtkWidget* top = gtk_widget_get_toplevel(bar);
    if (state->window || !GTK_IS_WINDOW(top))
        return;
    state->window = GTK_WINDOW(top);
    support::connect_sharing(top, "key-press-event", G_CALLBACK(on_window_key), state, G_OBJECT(bar));
    support::connect_sharing(top, "key-release-event", G_CALLBACK(on_window_key), state, G_OBJECT(bar));
    support::connect_sharing(top, "notify::is-active", G_CALLBACK(on_window_active), state, G_OBJECT(bar));
    refresh(*state);
}

void on_bar_destroy(GtkWidget*, gpointer data)
{
    auto& state = *static_cast<AnswerButtonsState*>(data);
    state.gone = true;
    state.stop_timer();
}

} // namespace

AnswerButtons::AnswerButtons(GtkWidget* bar, std::initializer_list<GtkWidget*> buttons)
    : m_state(std::make_shared<AnswerButtonsState>(bar, buttons))
{
    support::assert_main_thread();
    for (GtkWidget* button : buttons)
        support::connect_sharing(button, "event", G_CALLBACK(on_button_event), m_state);
    support::connect_sharing(bar, "notify::child-revealed", G_CALLBACK(on_revealed), m_state);
    support::connect_sharing(bar, "map", G_CALLBACK(on_shown_or_hidden), m_state);
    support::connect_sharing(bar, "unmap", G_CALLBACK(on_shown_or_hidden), m_state);
    support::connect_sharing(bar, "destroy", G_CALLBACK(on_bar_destroy), m_state);
    support::connect_sharing(bar, "hierarchy-changed", G_CALLBACK(on_hierarchy_changed), m_state);
}

void AnswerButtons::restart()
{
    refresh(*m_state, true);
}

bool AnswerButtons::take_press() const
{
    return !m_state->gone && m_state->gate.takes_press_at(Clock::now());
}

} // namespace zelvani::permissions
