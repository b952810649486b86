#include "support/sliding_bar_gtk.h"

#include "support/page_focus_gtk.h"
#include "support/run_on_main_glib.h"

namespace zelvani::support {

namespace {

// What marks a widget as a bar, so that a bar of any subsystem, present or
// future, joins the keyboard's round by being in the window.
constexpr const char* bar_marker = "zelvani-bar";

void collect_bars(GtkWidget* widget, std::vector<GtkWidget*>& bars)
{
    if (g_object_get_data(G_OBJECT(widget), bar_marker)) {
        bars.push_back(widget);
        return;
    }
    if (!GTK_IS_CONTAINER(widget))
        return;
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* child = children; child; child = child->next)
        collect_bars(GTK_WIDGET(child->data), bars);
    g_list_free(children);
}

// Sliding away takes the bar's widgets off the keyboard's round; the focus
// they had would be left on a widget out of sight, where typed keys reach
// nothing. The page had the keyboard before, so it gets it back.
void on_reveal_changed(GObject* revealer, GParamSpec*, gpointer)
{
    assert_main_thread();
    GtkWidget* bar = GTK_WIDGET(revealer);
    if (!gtk_revealer_get_reveal_child(GTK_REVEALER(bar)) && has_focus_inside(bar))
        give_focus_to_page_of(bar);
}

} // namespace

GtkWidget* new_sliding_bar(BarEdge edge)
{
    assert_main_thread();
    GtkWidget* revealer = gtk_revealer_new();
    gtk_revealer_set_transition_type(GTK_REVEALER(revealer),
                                     edge == BarEdge::above ? GTK_REVEALER_TRANSITION_TYPE_SLIDE_DOWN
                                                            : GTK_REVEALER_TRANSITION_TYPE_SLIDE_UP);
    g_object_set_data(G_OBJECT(revealer), bar_marker, GINT_TO_POINTER(1));
    g_signal_connect(revealer, "notify::reveal-child", G_CALLBACK(on_reveal_changed), nullptr);
    return revealer;
}

std::vector<GtkWidget*> bars_in(GtkWidget* window)
{
    assert_main_thread();
    std::vector<GtkWidget*> bars;
    collect_bars(gtk_widget_get_toplevel(window), bars);
    return bars;
}

bool bar_shows(GtkWidget* bar)
{
    return gtk_widget_get_visible(bar) && gtk_widget_get_mapped(bar)
        && gtk_revealer_get_reveal_child(GTK_REVEALER(bar));
}

bool has_focus_inside(GtkWidget* widget)
{
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
    return focus && (focus == widget || gtk_widget_is_ancestor(focus, widget));
}

} // namespace zelvani::support
