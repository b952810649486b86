#include "permissions/permission_bar_gtk.h"

#include "permissions/answer_gate.h"
#include "support/gobject_ptr_glib.h"
#include "support/main_loop_later_glib.h"
#include "support/run_on_main_glib.h"
#include "support/screen_reader_gtk.h"
#include "support/signal_glib.h"
#include "support/sliding_bar_gtk.h"

#include <memory>

namespace zelvani::permissions {

namespace {

// Where the bar keeps its parts and the open question.
constexpr const char* state_key = "zelvani-question-state";

constexpr const char* allow_label = "Toestaan";
constexpr const char* deny_label = "Weigeren";
constexpr const char* bar_name = "Vraag om toestemming";

using Answered = std::function<void(Answer)>;
using Clock = AnswerGate::Clock;

// One bar: its parts, the open question's callback and when a press may
// answer it. The bar owns it; the handlers on its window share it.
struct BarState : std::enable_shared_from_this<BarState> {
    GtkWidget* bar = nullptr; // the revealer
    GtkLabel* label = nullptr;
    GtkWidget* allow = nullptr;
    GtkWidget* deny = nullptr;
    GtkWindow* window = nullptr; // the window it is in, once it is in one
    Answered answered;
    AnswerGate gate;
    guint opens = 0; // the timeout for the moment the gate opens
    bool gone = false;

    BarState() = default;
    BarState(const BarState&) = delete;
    BarState& operator=(const BarState&) = delete;
    ~BarState() { stop_timer(); }

    void stop_timer()
    {
        if (opens != 0)
            g_source_remove(std::exchange(opens, 0U));
    }
};

using SharedState = std::shared_ptr<BarState>;

BarState* state_of(GtkWidget* bar)
{
    auto* kept = static_cast<SharedState*>(g_object_get_data(G_OBJECT(bar), state_key));
    return kept ? kept->get() : nullptr;
}

// Whole, still and in the window the user works in. A bar sliding in is
// not yet where a press lands, and a window coming to the front (a pop-up
// closed under the pointer) shows the user a bar they have not seen.
bool on_screen(const BarState& state)
{
    auto* revealer = GTK_REVEALER(state.bar);
    return gtk_revealer_get_reveal_child(revealer) && gtk_revealer_get_child_revealed(revealer)
        && gtk_widget_get_mapped(state.bar) && state.window && gtk_window_is_active(state.window);
}

// Brings the gate up to date with what is on screen; `restart` counts the
// delay again from now (a new question). Until the gate opens the buttons
// say so to screen readers, and a timeout clears that when it does.
void refresh(BarState& state, bool restart = false)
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
    support::describe_for_screen_readers(state.allow, open ? "" : not_yet_answerable);
    support::describe_for_screen_readers(state.deny, open ? "" : not_yet_answerable);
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

void answer(BarState& state, Answer given)
{
    support::assert_main_thread();
    if (!state.answered || !state.gate.takes_press_at(Clock::now()))
        return;
    // Taken before it runs: the callback may show the next question, which
    // puts a new callback in its place.
    Answered answered = std::exchange(state.answered, nullptr);
    gtk_revealer_set_reveal_child(GTK_REVEALER(state.bar), FALSE);
    refresh(state);
    answered(given);
}

void on_allow_clicked(GtkButton*, gpointer state)
{
    answer(*static_cast<BarState*>(state), Answer::Allow);
}

void on_deny_clicked(GtkButton*, gpointer state)
{
    answer(*static_cast<BarState*>(state), Answer::Deny);
}

// A press on a button that may not answer yet never reaches it, so the
// button neither shows it pressed nor clicks when it is let go. The
// buttons stay sensitive meanwhile: an insensitive button loses the
// keyboard's focus and drops out of Tab's round, and a screen reader would
// call it unavailable.
gboolean on_button_event(GtkWidget*, GdkEvent* event, gpointer state)
{
    switch (event->type) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_TOUCH_BEGIN:
        return !static_cast<BarState*>(state)->gate.takes_press_at(
            event_moment(Clock::now(), gdk_event_get_time(event)));
    default:
        return FALSE;
    }
}

bool activates_a_button(guint keyval)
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

// Every key of the window passes here before the widget with the focus
// sees it, so the gate knows which keys are down, wherever they went: a key
// held since before the bar showed repeats without a new press.
gboolean on_window_key(GtkWidget*, GdkEventKey* event, gpointer data)
{
    auto& state = *static_cast<BarState*>(data);
    if (event->type == GDK_KEY_RELEASE) {
        state.gate.key_released(event->hardware_keycode);
        return FALSE;
    }
    const bool counts = state.gate.key_pressed(event->hardware_keycode, event_moment(Clock::now(), event->time));
    if (state.gone || !state.window)
        return FALSE;
    GtkWidget* focus = gtk_window_get_focus(state.window);
    const bool on_an_answer = focus && (focus == state.allow || focus == state.deny);
    return on_an_answer && activates_a_button(event->keyval) && !counts;
}

void on_window_active(GObject* window, GParamSpec*, gpointer data)
{
    auto& state = *static_cast<BarState*>(data);
    if (!gtk_window_is_active(GTK_WINDOW(window)))
        state.gate.keys_forgotten();
    refresh(state);
}

void on_shown_or_hidden(GtkWidget*, gpointer data)
{
    refresh(*static_cast<BarState*>(data));
}

void on_revealed(GObject*, GParamSpec*, gpointer data)
{
    refresh(*static_cast<BarState*>(data));
}

// The bar learns its window once it is put in one, and watches it as long
// as the bar lives.
void on_hierarchy_changed(GtkWidget* bar, GtkWidget*, gpointer data)
{
    const SharedState state = static_cast<BarState*>(data)->shared_from_this();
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
    auto& state = *static_cast<BarState*>(data);
    state.gone = true;
    state.answered = nullptr;
    state.stop_timer();
}

GtkWidget* answer_button(const SharedState& state, const char* label, GCallback clicked)
{
    GtkWidget* button = gtk_button_new_with_label(label);
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    support::connect_sharing(button, "clicked", clicked, state);
    support::connect_sharing(button, "event", G_CALLBACK(on_button_event), state);
    return button;
}

GtkWidget* create_bar()
{
    auto state = std::make_shared<BarState>();
    GtkWidget* revealer = support::new_sliding_bar(support::BarEdge::above);
    state->bar = revealer;
    GtkWidget* row = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(row), GTK_MESSAGE_QUESTION);
    support::name_for_screen_readers(row, bar_name);
    GtkWidget* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(row));

    GtkWidget* label = gtk_label_new("");
    state->label = GTK_LABEL(label);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_box_pack_start(GTK_BOX(content), label, TRUE, TRUE, 0);

    GtkWidget* actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    state->allow = answer_button(state, allow_label, G_CALLBACK(on_allow_clicked));
    state->deny = answer_button(state, deny_label, G_CALLBACK(on_deny_clicked));
    gtk_box_pack_start(GTK_BOX(actions), state->allow, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(actions), state->deny, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), actions, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(revealer), row);

    support::connect_sharing(revealer, "notify::child-revealed", G_CALLBACK(on_revealed), state);
    support::connect_sharing(revealer, "map", G_CALLBACK(on_shown_or_hidden), state);
    support::connect_sharing(revealer, "unmap", G_CALLBACK(on_shown_or_hidden), state);
    support::connect_sharing(revealer, "destroy", G_CALLBACK(on_bar_destroy), state);
    support::connect_sharing(revealer, "hierarchy-changed", G_CALLBACK(on_hierarchy_changed), state);
    g_object_set_data_full(G_OBJECT(revealer), state_key, new SharedState(std::move(state)),
                           [](gpointer data) { delete static_cast<SharedState*>(data); });
    return revealer;
}

} // namespace

QuestionBar::QuestionBar(GtkWidget* content) : m_box(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)), m_bar(create_bar())
{
    support::assert_main_thread();
    auto bar = m_bar.lock();
    gtk_box_pack_start(GTK_BOX(m_box), bar.get(), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(m_box), content, TRUE, TRUE, 0);
}

bool QuestionBar::show(const std::string& text, std::function<void(Answer)> answered)
{
    support::assert_main_thread();
    const auto bar = m_bar.lock();
    BarState* state = bar ? state_of(bar.get()) : nullptr;
    if (!state || state->gone)
        return false;
    gtk_label_set_text(state->label, text.c_str());
    state->answered = std::move(answered);
    gtk_widget_show_all(bar.get());
    gtk_revealer_set_reveal_child(GTK_REVEALER(bar.get()), TRUE);
    // A new question, even in a bar already showing: the press that
    // answered the last one may be followed by another.
    refresh(*state, true);
    return true;
}

void QuestionBar::hide()
{
    support::assert_main_thread();
    const auto bar = m_bar.lock();
    if (BarState* state = bar ? state_of(bar.get()) : nullptr) {
        state->answered = nullptr;
        gtk_revealer_set_reveal_child(GTK_REVEALER(bar.get()), FALSE);
        refresh(*state);
    }
}

} // namespace zelvani::permissions
