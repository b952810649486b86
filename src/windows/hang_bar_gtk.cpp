#include "windows/hang_bar_gtk.h"

#include "permissions/answer_buttons_gtk.h"
#include "support/async_completion_glib.h"
#include "support/gobject_ptr_glib.h"
#include "support/main_loop_later_glib.h"
#include "support/run_on_main_glib.h"
#include "support/screen_reader_gtk.h"
#include "support/signal_glib.h"
#include "support/sliding_bar_gtk.h"
#include "windows/hang_watch.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace zelvani::windows {

// One bar's state, shared by its handlers; its timers end with it. The
// widgets are the window's: the bar is held weakly, and its parts are
// reached only while it lives.
struct HangState : std::enable_shared_from_this<HangState> {
    support::GWeakPtr<GtkWidget> bar; // the revealer
    support::GWeakPtr<WebKitWebView> webview;
    std::optional<permissions::AnswerButtons> buttons;
    HangWatch watch;
    bool shown = false;
    guint check = 0; // the timeout for the watch's next look at the time
    // A click's own question to the page (see on_view_click).
    bool probing = false;
    bool probe_unanswered = false;
    guint probe_deadline = 0;

    HangState(GtkWidget* revealer, WebKitWebView* view) : bar(revealer), webview(view) {}
    HangState(const HangState&) = delete;
    HangState& operator=(const HangState&) = delete;
    ~HangState()
    {
        remove_source(check);
        remove_source(probe_deadline);
    }

    static void remove_source(guint& source)
    {
        if (source != 0)
            g_source_remove(std::exchange(source, 0U));
    }
};

namespace {

constexpr const char* bar_name = "Pagina reageert niet";
// A world of the shell's own, which no page script can reach.
constexpr const char* probe_world = "zelvani-hang-probe";
constexpr const char* bar_text =
    "Deze pagina reageert niet. U kunt wachten tot ze weer reageert, of de pagina stoppen.";
constexpr const char* wait_label = "_Wachten";
constexpr const char* stop_label = "Pagina _stoppen";

void show_bar(GtkWidget* bar)
{
    gtk_widget_show(bar);
    gtk_revealer_set_reveal_child(GTK_REVEALER(bar), TRUE);
    // Said, not focused: the user may be typing elsewhere, and the page
    // may yet come back.
    support::announce_to_screen_readers(bar, bar_text);
}

void hide_bar(GtkWidget* bar)
{
    gtk_revealer_set_reveal_child(GTK_REVEALER(bar), FALSE);
    // Hidden as well, so that the keyboard cannot reach its parts.
    gtk_widget_hide(bar);
}

void apply(HangState& hang, HangWatch::Verdict verdict)
{
    HangState::remove_source(hang.check);
    const auto bar = hang.bar.lock();
    if (!bar)
        return;
    if (verdict.show_bar != hang.shown) {
        hang.shown = verdict.show_bar;
        if (hang.shown)
            show_bar(bar.get());
        else
            hide_bar(bar.get());
    }
    if (!verdict.check_at)
        return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*verdict.check_at - HangWatch::Clock::now());
    hang.check = support::run_later(std::max(left, std::chrono::milliseconds::zero()), [weak = hang.weak_from_this()] {
        if (const auto alive = weak.lock()) {
            alive->check = 0; // this source ends when it returns
            apply(*alive, alive->watch.time_passed(HangWatch::Clock::now()));
        }
    });
}

// -- the handlers --------------------------------------------------------

void on_responsive(WebKitWebView* webview, GParamSpec*, gpointer data)
{
    support::assert_main_thread();
    auto& hang = *static_cast<HangState*>(data);
    apply(hang, hang.watch.responsive(webkit_web_view_get_is_web_process_responsive(webview), HangWatch::Clock::now()));
}

void on_probe_answered(HangState& hang, WebKitWebView* webview)
{
    hang.probing = false;
    HangState::remove_source(hang.probe_deadline);
    if (std::exchange(hang.probe_unanswered, false))
        apply(hang,
              hang.watch.responsive(webkit_web_view_get_is_web_process_responsive(webview) != FALSE,
                                    HangWatch::Clock::now()));
}

// The engine asks its web process for an answer after a key, a wheel turn
// or a load, but not after a click, which waits behind the pointer's moves
// the process never took: a user who only clicks a frozen page would never
// hear of it. So a real click asks the page a question of the shell's own,
// and one left unanswered for as long as the engine waits counts as the
// engine's report would.
gboolean on_view_click(GtkWidget* view, GdkEventButton* event, gpointer data)
{
    support::assert_main_thread();
    auto& hang = *static_cast<HangState*>(data);
    if (event->type != GDK_BUTTON_PRESS || hang.probing)
        return FALSE;
    hang.probing = true;
    const auto answered = support::on_completion([weak = hang.weak_from_this()](GObject* source, GAsyncResult* result) {
        g_autoptr(JSCValue)
            value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, nullptr);
        if (const auto alive = weak.lock())
            on_probe_answered(*alive, WEBKIT_WEB_VIEW(source));
    });
    webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), "0", -1, probe_world, nullptr, nullptr,
                                        answered.callback, answered.data);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(HangWatch::engine_delay);
    hang.probe_deadline = support::run_later(wait, [weak = hang.weak_from_this()] {
        if (const auto alive = weak.lock()) {
            alive->probe_deadline = 0; // this source ends when it returns
            if (!alive->probing)
                return;
            alive->probe_unanswered = true;
            apply(*alive, alive->watch.responsive(false, HangWatch::Clock::now()));
        }
    });
    return FALSE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data)
{
    support::assert_main_thread();
    auto& hang = *static_cast<HangState*>(data);
    apply(hang, hang.watch.process_ended());
}

void on_wait(GtkButton*, gpointer data)
{
    support::assert_main_thread();
    auto& hang = *static_cast<HangState*>(data);
    if (!hang.buttons->take_press())
        return;
    apply(hang, hang.watch.wait_chosen(HangWatch::Clock::now()));
}

void on_stop(GtkButton*, gpointer data)
{
    support::assert_main_thread();
    auto& hang = *static_cast<HangState*>(data);
    if (!hang.shown || !hang.buttons->take_press())
        return;
    const auto view = hang.webview.lock();
    apply(hang, hang.watch.process_ended());
    // The engine reports the end as "web-process-terminated", to this
    // view and every view sharing the process, and their recovery follows.
    if (view)
        webkit_web_view_terminate_web_process(view.get());
}

GtkWidget* answer_button(const std::shared_ptr<HangState>& hang, const char* label, GCallback clicked)
{
    GtkWidget* button = gtk_button_new_with_mnemonic(label);
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    support::connect_sharing(button, "clicked", clicked, hang);
    return button;
}

} // namespace

HangBar::HangBar(WebKitWebView* webview)
{
    support::assert_main_thread();
    GtkWidget* box = gtk_widget_get_parent(GTK_WIDGET(webview));
    g_return_if_fail(GTK_IS_BOX(box));

    GtkWidget* revealer = support::new_sliding_bar(support::BarEdge::above);
    auto hang = std::make_shared<HangState>(revealer, webview);
    GtkWidget* row = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(row), GTK_MESSAGE_WARNING);
    support::name_for_screen_readers(row, bar_name);
    GtkWidget* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(row));

    GtkWidget* label = gtk_label_new(bar_text);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_box_pack_start(GTK_BOX(content), label, TRUE, TRUE, 0);

    GtkWidget* actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* wait = answer_button(hang, wait_label, G_CALLBACK(on_wait));
    GtkWidget* stop = answer_button(hang, stop_label, G_CALLBACK(on_stop));
    hang->buttons.emplace(revealer, std::initializer_list<GtkWidget*> { wait, stop });
    gtk_box_pack_start(GTK_BOX(actions), wait, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(actions), stop, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), actions, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(revealer), row);

    // The view outlives the bar: its handlers end with it.
    support::connect_sharing(webview, "notify::is-web-process-responsive", G_CALLBACK(on_responsive), hang,
                             G_OBJECT(revealer));
    support::connect_sharing(webview, "web-process-terminated", G_CALLBACK(on_web_process_terminated), hang,
                             G_OBJECT(revealer));
    support::connect_sharing(webview, "button-press-event", G_CALLBACK(on_view_click), hang, G_OBJECT(revealer));

    gtk_widget_show_all(row);
    // Directly above the page, below any question bar above the box.
    gtk_box_pack_start(GTK_BOX(box), revealer, FALSE, FALSE, 0);
    gtk_box_reorder_child(GTK_BOX(box), revealer, 0);
    gtk_widget_set_no_show_all(revealer, TRUE);
    m_state = std::move(hang);
}

HangBar::~HangBar() = default;

} // namespace zelvani::windows
