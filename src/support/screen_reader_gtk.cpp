#include "support/screen_reader_gtk.h"

#include "support/run_on_main_glib.h"

namespace zelvani::support {

void name_for_screen_readers(GtkWidget* widget, const std::string& name)
{
    if (AtkObject* accessible = gtk_widget_get_accessible(widget))
        atk_object_set_name(accessible, name.c_str());
}

void describe_for_screen_readers(GtkWidget* widget, const std::string& description)
{
    AtkObject* accessible = gtk_widget_get_accessible(widget);
    // The same text again is no news, and would be said once more.
    const char* now = accessible ? atk_object_get_description(accessible) : nullptr;
    if (accessible && description != (now ? now : ""))
        atk_object_set_description(accessible, description.c_str());
}

GtkWidget* new_announcement()
{
    assert_main_thread();
    // Screen readers speak a notification's labels when it shows; the
    // label inside is what sighted users read.
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    if (AtkObject* accessible = gtk_widget_get_accessible(box))
        atk_object_set_role(accessible, ATK_ROLE_NOTIFICATION);
    GtkWidget* label = gtk_label_new("");
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
    gtk_widget_show(label);
    gtk_widget_set_no_show_all(box, TRUE);
    return box;
}

void announce(GtkWidget* announcement, const std::string& text)
{
    assert_main_thread();
    GList* children = gtk_container_get_children(GTK_CONTAINER(announcement));
    if (children)
        gtk_label_set_text(GTK_LABEL(children->data), text.c_str());
    g_list_free(children);
    name_for_screen_readers(announcement, text);
    gtk_widget_show(announcement);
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
