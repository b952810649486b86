#include "download/download_bar_gtk.h"

#include "download/download_texts.h"
#include "support/gobject_ptr_glib.h"
#include "support/page_focus_gtk.h"
#include "support/run_on_main_glib.h"
#include "support/screen_reader_gtk.h"
#include "support/sliding_bar_gtk.h"

namespace zelvani::download {

namespace {

// Where each row keeps its parts, set when the row is built.
constexpr const char* label_key = "zelvani-download-label";
constexpr const char* actions_key = "zelvani-download-actions";
constexpr const char* announcement_key = "zelvani-download-announcement";

GtkWidget* rows_of(GtkWidget* bar)
{
    return gtk_bin_get_child(GTK_BIN(bar));
}

// The message type names an info bar for screen readers ("Information",
// in English); each row is one of the downloads.
void name_row(GtkWidget* row)
{
    support::name_for_screen_readers(row, std::string(bar_name));
}

// Connected with g_signal_connect_object, so it never runs after the bar is gone.
void on_row_destroyed(GtkWidget* row, gpointer data)
{
    GtkWidget* bar = GTK_WIDGET(data);
    GList* rows = gtk_container_get_children(GTK_CONTAINER(rows_of(bar)));
    bool others = false;
    // The row going away isn't counted, so the answer is right whether or not the box still lists
    // it.
    for (GList* item = rows; item; item = item->next)
        others = others || item->data != row;
    g_list_free(rows);
    if (!others)
        gtk_revealer_set_reveal_child(GTK_REVEALER(bar), FALSE);
}

void on_close_clicked(GtkButton*, gpointer row)
{
    support::assert_main_thread();
    // The row's buttons had the keyboard, which would go nowhere with them.
    if (support::has_focus_inside(GTK_WIDGET(row)))
        support::give_focus_to_page_of(GTK_WIDGET(row));
    gtk_widget_destroy(GTK_WIDGET(row));
}

void on_action_clicked(GtkButton*, gpointer data)
{
    support::assert_main_thread();
    (*static_cast<std::function<void()>*>(data))();
}

// A button that runs `action`; the action lives as long as the button.
GtkWidget* action_button(std::string_view label, std::function<void()> action)
{
    const std::string text(label);
    GtkWidget* button = gtk_button_new_with_label(text.c_str());
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    // The connection owns the heap copy of the action and deletes it when the handler is removed,
    // at the latest with the button.
    g_signal_connect_data(
        button, "clicked", G_CALLBACK(on_action_clicked), new std::function<void()>(std::move(action)),
        [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
        static_cast<GConnectFlags>(0));
    return button;
}

// The stored pointer holds no reference; the label lives as a child of the row.
GtkLabel* label_of(GtkWidget* row)
{
    return GTK_LABEL(g_object_get_data(G_OBJECT(row), label_key));
}

GtkWidget* create_download_bar()
{
    GtkWidget* revealer = support::new_sliding_bar(support::BarEdge::below);
    GtkWidget* rows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(revealer), rows);
    gtk_widget_show(rows);
    return revealer;
}

GtkWidget* add_row(GtkWidget* bar, const std::string& text)
{
    GtkWidget* row = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(row), GTK_MESSAGE_INFO);
    name_row(row);
    GtkWidget* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(row));

    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
    gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_box_pack_start(GTK_BOX(content), label, TRUE, TRUE, 0);
    // In the label's place once the download ends, which a screen reader
    // then says wherever the user is.
    GtkWidget* announcement = support::new_announcement();
    gtk_box_pack_start(GTK_BOX(content), announcement, TRUE, TRUE, 0);

    GtkWidget* actions = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(content), actions, FALSE, FALSE, 0);

    // An icon alone, so it carries its name for screen readers and a tooltip.
    GtkWidget* close = gtk_button_new_from_icon_name("window-close-symbolic", GTK_ICON_SIZE_BUTTON);
    gtk_button_set_relief(GTK_BUTTON(close), GTK_RELIEF_NONE);
    gtk_widget_set_valign(close, GTK_ALIGN_CENTER);
    const std::string close_text(close_label);
    gtk_widget_set_tooltip_text(close, close_text.c_str());
    support::name_for_screen_readers(close, close_text);
    g_signal_connect(close, "clicked", G_CALLBACK(on_close_clicked), row);
    gtk_box_pack_end(GTK_BOX(content), close, FALSE, FALSE, 0);

    g_object_set_data(G_OBJECT(row), label_key, label);
    g_object_set_data(G_OBJECT(row), actions_key, actions);
    g_object_set_data(G_OBJECT(row), announcement_key, announcement);
    g_signal_connect_object(row, "destroy", G_CALLBACK(on_row_destroyed), bar, static_cast<GConnectFlags>(0));
    gtk_box_pack_start(GTK_BOX(rows_of(bar)), row, FALSE, FALSE, 0);
    gtk_widget_show_all(row);
    gtk_widget_show(bar);
    gtk_revealer_set_reveal_child(GTK_REVEALER(bar), TRUE);
    return row;
}

// The end of a download, said once: the progress label gives way to the
// announcement of the same text.
void announce_end(GtkWidget* row, const std::string& text)
{
    gtk_widget_hide(GTK_WIDGET(label_of(row)));
    support::announce(GTK_WIDGET(g_object_get_data(G_OBJECT(row), announcement_key)), text);
}

} // namespace

DownloadBar::DownloadBar(WebKitWebView* webview)
    : m_box(gtk_box_new(GTK_ORIENTATION_VERTICAL, 0)),
      m_bar(create_download_bar())
{
    support::assert_main_thread();
    gtk_box_pack_start(GTK_BOX(m_box), GTK_WIDGET(webview), TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(m_box), m_bar.lock().get(), FALSE, FALSE, 0);
}

GtkWidget* add_download_row(GtkWidget* bar, const std::string& text)
{
    support::assert_main_thread();
    return bar ? add_row(bar, text) : nullptr;
}

// `row` must still exist: the close button can destroy it between two calls, and its label goes
// with it.
void show_download_progress(GtkWidget* row, const std::string& text)
{
    support::assert_main_thread();
    GtkLabel* label = label_of(row);
    // The engine reports every piece it receives; the text changes far less often.
    if (text != gtk_label_get_text(label))
        gtk_label_set_text(label, text.c_str());
}

void show_download_finished(GtkWidget* row, const std::string& text, std::function<void()> open,
                            std::function<void()> show_folder)
{
    support::assert_main_thread();
    announce_end(row, text);
    auto* actions = GTK_WIDGET(g_object_get_data(G_OBJECT(row), actions_key));
    gtk_box_pack_start(GTK_BOX(actions), action_button(open_label, std::move(open)), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(actions), action_button(show_folder_label, std::move(show_folder)), FALSE, FALSE, 0);
    gtk_widget_show_all(actions);
}

void show_download_failed(GtkWidget* row, const std::string& text)
{
    support::assert_main_thread();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(row), GTK_MESSAGE_ERROR);
    name_row(row);
    announce_end(row, text);
}

} // namespace zelvani::download
