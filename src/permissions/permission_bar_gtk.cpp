/*
 * Builds the question bar from GTK widgets and carries one question through it. create_bar makes
 * the widgets and a BarState, which hangs on the revealer as object data and is shared with the
 * signal handlers. show puts the text and callback into that state and slides the bar in; a button
 * press goes through answer, which empties the callback, slides the bar out and then runs it. A
 * non-empty callback is what marks a question as open. QuestionBar holds the bar weakly, so show
 * and hide look up the bar and its state anew on each call.
 */
#include "permissions/permission_bar_gtk.h"

#include "permissions/answer_buttons_gtk.h"
#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"
#include "support/screen_reader_gtk.h"
#include "support/signal_glib.h"
#include "support/sliding_bar_gtk.h"

#include <memory>
#include <optional>

namespace zelvani::permissions {

namespace {

// Where the bar keeps its parts and the open question.
constexpr const char* state_key = "zelvani-question-state";

constexpr const char* allow_label = "Toestaan";
constexpr const char* deny_label = "Weigeren";
constexpr const char* bar_name = "Vraag om toestemming";

using Answered = std::function<void(Answer)>;

// One bar: its parts and the open question's callback. The bar owns it;
// the buttons' handlers share it.
struct BarState : std::enable_shared_from_this<BarState> {
    GtkWidget* bar = nullptr; // the revealer
    GtkLabel* label = nullptr;
    std::optional<AnswerButtons> buttons;
    Answered answered;
    bool gone = false;
};

using SharedState = std::shared_ptr<BarState>;

// Null when the widget carries no state. The pointer is borrowed from the SharedState kept on the
// bar, so it must not be stored.
BarState* state_of(GtkWidget* bar)
{
    auto* kept = static_cast<SharedState*>(g_object_get_data(G_OBJECT(bar), state_key));
    return kept ? kept->get() : nullptr;
}

void answer(BarState& state, Answer given)
{
    support::assert_main_thread();
    // With no open question the press is dropped before take_press is called. A press that
    // take_press turns down leaves the callback in place, so a later one can still answer.
    if (!state.answered || !state.buttons->take_press())
        return;
    // Taken before it runs: the callback may show the next question, which
    // puts a new callback in its place.
    Answered answered = std::exchange(state.answered, nullptr);
    // Must come before the callback: if that shows the next question, its reveal comes last and
    // stands. The other way round, this line would hide the new question.
    gtk_revealer_set_reveal_child(GTK_REVEALER(state.bar), FALSE);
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

// The handlers' share can keep the state alive after the widgets are destroyed, and a destroyed
// widget can still be referenced for a while. `gone` therefore tells show to leave the label and
// buttons alone, and clearing the callback releases whatever it captured.
void on_bar_destroy(GtkWidget*, gpointer data)
{
    auto& state = *static_cast<BarState*>(data);
    state.gone = true;
    state.answered = nullptr;
}

GtkWidget* answer_button(const SharedState& state, const char* label, GCallback clicked)
{
    GtkWidget* button = gtk_button_new_with_label(label);
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    support::connect_sharing(button, "clicked", clicked, state);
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
    GtkWidget* allow = answer_button(state, allow_label, G_CALLBACK(on_allow_clicked));
    GtkWidget* deny = answer_button(state, deny_label, G_CALLBACK(on_deny_clicked));
    // Needs both buttons to exist already. show and answer use `buttons` without checking the
    // optional, relying on its being filled here.
    state->buttons.emplace(revealer, std::initializer_list<GtkWidget*> { allow, deny });
    gtk_box_pack_start(GTK_BOX(actions), allow, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(actions), deny, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), actions, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(revealer), row);

    // Has to come before the next statement, which moves `state` away and leaves it empty.
    support::connect_sharing(revealer, "destroy", G_CALLBACK(on_bar_destroy), state);
    // The object data is a shared_ptr on the heap, so the bar holds one share; GLib runs the
    // lambda to give it up when the data goes.
    g_object_set_data_full(G_OBJECT(revealer), state_key, new SharedState(std::move(state)),
                           [](gpointer data) { delete static_cast<SharedState*>(data); });
    return revealer;
}

} // namespace

QuestionBar::QuestionBar(GtkWidget* content) : m_box(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)), m_bar(create_bar())
{
    support::assert_main_thread();
    auto bar = m_bar.lock();
    // Packing makes the box hold the bar, which the weak m_bar does not. The bar takes just the
    // height it needs and `content` gets the rest.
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
    // The callback of a question still open is overwritten without being called.
    state->answered = std::move(answered);
    gtk_widget_show_all(bar.get());
    gtk_revealer_set_reveal_child(GTK_REVEALER(bar.get()), TRUE);
    // A new question, even in a bar already showing: the press that
    // answered the last one may be followed by another.
    state->buttons->restart();
    return true;
}

void QuestionBar::hide()
{
    support::assert_main_thread();
    const auto bar = m_bar.lock();
    if (BarState* state = bar ? state_of(bar.get()) : nullptr) {
        // The buttons can still be there while the bar slides out; a press then finds no open
        // question.
        state->answered = nullptr;
        gtk_revealer_set_reveal_child(GTK_REVEALER(bar.get()), FALSE);
    }
}

} // namespace zelvani::permissions
