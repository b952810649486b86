#include "support/sliding_bar_gtk.h"

#include "support/run_on_main_glib.h"

namespace zelvani::support {

GtkWidget* new_sliding_bar(BarEdge edge)
{
    assert_main_thread();
    GtkWidget* revealer = gtk_revealer_new();
    gtk_revealer_set_transition_type(GTK_REVEALER(revealer),
                                     edge == BarEdge::above ? GTK_REVEALER_TRANSITION_TYPE_SLIDE_DOWN
                                                            : GTK_REVEALER_TRANSITION_TYPE_SLIDE_UP);
    return revealer;
}

} // namespace zelvani::support
