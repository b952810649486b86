#include "support/screen_reader_gtk.h"

namespace zelvani::support {

void name_for_screen_readers(GtkWidget* widget, const std::string& name)
{
    if (AtkObject* accessible = gtk_widget_get_accessible(widget))
        atk_object_set_name(accessible, name.c_str());
}

void announce_to_screen_readers(GtkWidget* widget, const std::string& text)
{
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    // The accessibility toolkit has the signal from version 2.46 on, and
    // its bridge hands it on as the announcement a screen reader speaks.
    if (accessible && g_signal_lookup("announcement", G_OBJECT_TYPE(accessible)) != 0)
        g_signal_emit_by_name(accessible, "announcement", text.c_str());
}

} // namespace zelvani::support
