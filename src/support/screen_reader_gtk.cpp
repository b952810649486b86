#include "support/screen_reader_gtk.h"

namespace zelvani::support {

void name_for_screen_readers(GtkWidget* widget, const std::string& name)
{
    if (AtkObject* accessible = gtk_widget_get_accessible(widget))
        atk_object_set_name(accessible, name.c_str());
}

} // namespace zelvani::support
