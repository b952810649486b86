/*
 * Builds and drives a sliding question bar packed above a web view. add_question_bar creates the
 * widgets and hangs a weak pointer to the bar on the web view, through which show_question and
 * hide_question find it again. The label and the open question's callback are kept on the bar as
 * object data, so no state lives outside the widgets. A button click goes through answer, which
 * takes the callback out, hides the bar and only then calls it.
 */
#include "permissions/permission_bar_gtk.h"

#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"

#include <memory>

namespace zelvani::permissions {

namespace {

// Where a web view keeps its bar, weakly: the box beside the web view owns
// the bar and may destroy it first.
constexpr const char* bar_key = "zelvani-question-bar";
// Where the bar keeps its parts and the open question's callback.
constexpr const char* label_key = "zelvani-question-label";
constexpr const char* callback_key = "zelvani-question-answered";

constexpr const char* allow_label = "Toestaan";
constexpr const char* deny_label = "Weigeren";
constexpr const char* bar_name = "Vraag om toestemming";

using Answered = std::function<void(Answer)>;

void name_for_screen_readers(GtkWidget* widget, const char* name)
{
    if (AtkObject* accessible = gtk_widget_get_accessible(widget))
        atk_object_set_name(accessible, name);
}

void set_callback(GtkWidget* bar, Answered answered)
{
    // The bar owns this heap copy: GLib runs the deleter when the key is set again or the bar is
    // finalised, so a replaced callback is freed uncalled.
    g_object_set_data_full(G_OBJECT(bar), callback_key, new Answered(std::move(answered)),
                           [](gpointer data) { delete static_cast<Answered*>(data); });
}

void answer(GtkWidget* bar, Answer given)
{
    support::assert_main_thread();
    auto* kept = static_cast<Answered*>(g_object_get_data(G_OBJECT(bar), callback_key));
    // The stored function is empty after an answer or after hide_question, so a second click while
    // the bar slides away ends here.
    if (!kept || !*kept)
        return;
    // Taken before it runs: the callback may show the next question, which
    // puts a new callback in its place.
    Answered answered = std::exchange(*kept, nullptr);
    // Hidden before the callback runs; the other way round, a next question shown by the callback
    // would be hidden at once.
    gtk_revealer_set_reveal_child(GTK_REVEALER(bar), FALSE);
    answered(given);
}

void on_allow_clicked(GtkButton*, gpointer bar)
{
    answer(GTK_WIDGET(bar), Answer::Allow);
}

void on_deny_clicked(GtkButton*, gpointer bar)
{
    answer(GTK_WIDGET(bar), Answer::Deny);
}

GtkWidget* answer_button(GtkWidget* bar, const char* label, GCallback clicked)
{
    GtkWidget* button = gtk_button_new_with_label(label);
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    // The bar owns the button, so the button's handler never outlives it.
    g_signal_connect(button, "clicked", clicked, bar);
    return button;
}

GtkWidget* create_bar()
{
    GtkWidget* revealer = gtk_revealer_new();
    gtk_revealer_set_transition_type(GTK_REVEALER(revealer), GTK_REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
    GtkWidget* row = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(row), GTK_MESSAGE_QUESTION);
    name_for_screen_readers(row, bar_name);
    GtkWidget* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(row));

    GtkWidget* label = gtk_label_new("");
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_box_pack_start(GTK_BOX(content), label, TRUE, TRUE, 0);

    GtkWidget* actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(actions), answer_button(revealer, allow_label, G_CALLBACK(on_allow_clicked)), FALSE,
                       FALSE, 0);
    gtk_box_pack_start(GTK_BOX(actions), answer_button(revealer, deny_label, G_CALLBACK(on_deny_clicked)), FALSE, FALSE,
                       0);
    gtk_box_pack_start(GTK_BOX(content), actions, FALSE, FALSE, 0);

    gtk_container_add(GTK_CONTAINER(revealer), row);
    // A borrowed pointer without a deleter: the label sits inside the bar and goes with it.
    g_object_set_data(G_OBJECT(revealer), label_key, label);
    return revealer;
}

support::GObjectPtr<GtkWidget> bar_of(WebKitWebView* webview)
{
    // A null web view and one that never got a bar both end in an empty pointer, which callers
    // must test.
    auto* kept = webview ? static_cast<support::GWeakPtr<GtkWidget>*>(g_object_get_data(G_OBJECT(webview), bar_key))
                         : nullptr;
    return kept ? kept->lock() : support::GObjectPtr<GtkWidget> {};
}

} // namespace

GtkWidget* add_question_bar(WebKitWebView* webview, GtkWidget* content)
{
    support::assert_main_thread();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* bar = create_bar();
    gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), content, TRUE, TRUE, 0);
    // The deleter frees only the weak pointer's holder when the web view goes, not the bar.
    g_object_set_data_full(G_OBJECT(webview), bar_key, new support::GWeakPtr<GtkWidget>(bar),
                           [](gpointer data) { delete static_cast<support::GWeakPtr<GtkWidget>*>(data); });
    return box;
}

bool show_question(WebKitWebView* webview, const std::string& text, std::function<void(Answer)> answered)
{
    support::assert_main_thread();
    const auto bar = bar_of(webview);
    if (!bar)
        return false;
    auto* label = GTK_LABEL(g_object_get_data(G_OBJECT(bar.get()), label_key));
    gtk_label_set_text(label, text.c_str());
    // This drops the callback of a question still on show; whoever asked it is not told.
    set_callback(bar.get(), std::move(answered));
    // Makes the widgets visible, but the revealer keeps its child folded away until told to reveal
    // it, hence both calls.
    gtk_widget_show_all(bar.get());
    gtk_revealer_set_reveal_child(GTK_REVEALER(bar.get()), TRUE);
    return true;
}

void hide_question(WebKitWebView* webview)
{
    support::assert_main_thread();
    if (const auto bar = bar_of(webview)) {
        // Stores an empty function, which answer treats as no open question.
        set_callback(bar.get(), nullptr);
        gtk_revealer_set_reveal_child(GTK_REVEALER(bar.get()), FALSE);
    }
}

} // namespace zelvani::permissions
