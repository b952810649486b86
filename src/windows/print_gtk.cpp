#include "windows/print_gtk.h"

#include "support/gobject_ptr_glib.h"
#include "support/page_console_gtk.h"
#include "support/real_presses_gtk.h"
#include "support/run_on_main_glib.h"
#include "windows/print_budget.h"

#include <gtk/gtkunixprint.h>

#include <chrono>

namespace zelvani::windows {

namespace {

// The window's open print dialog, if any. The mark lives on the window
// itself, so it belongs to that window alone and ends with it.
GQuark open_dialog_key()
{
    static const GQuark quark = g_quark_from_static_string("zelvani-print-dialog");
    return quark;
}

void tell_page_of_dropped_print(WebKitWebView* webview)
{
    static_assert(PrintBudget::unasked_burst == 2 && PrintBudget::unasked_interval == std::chrono::minutes(2),
                  "the console line names the budget");
    support::warn_in_page_console(webview,
                                  "Print cancelled: without the user asking, pages may open the print "
                                  "dialog at most 2 times in this window at once, then once every two "
                                  "minutes.");
}

// One dialog and what it prints. The dialog owns it and frees it when it
// is finalized, after its handlers are gone.
struct OpenDialog {
    GtkWindow* window;
    gulong window_destroyed = 0;
    support::GObjectPtr<WebKitPrintOperation> operation;
};

// Prints as the engine's own dialog would: the chosen printer and the
// settings and page set-up the user gave. The operation stays alive until
// the engine says it is finished.
void print_as_chosen(GtkPrintUnixDialog* dialog, WebKitPrintOperation* operation)
{
    auto settings = support::GObjectPtr<GtkPrintSettings>::adopt(gtk_print_unix_dialog_get_settings(dialog));
    if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(dialog))
        gtk_print_settings_set_printer(settings.get(), gtk_printer_get_name(printer));
    webkit_print_operation_set_print_settings(operation, settings.get());
    webkit_print_operation_set_page_setup(operation, gtk_print_unix_dialog_get_page_setup(dialog));
    g_signal_connect(g_object_ref(operation), "finished", G_CALLBACK(g_object_unref), nullptr);
    webkit_print_operation_print(operation);
}

void on_response(GtkDialog* dialog, gint response, gpointer data)
{
    support::assert_main_thread();
    auto& open = *static_cast<OpenDialog*>(data);
    if (response == GTK_RESPONSE_OK)
        print_as_chosen(GTK_PRINT_UNIX_DIALOG(dialog), open.operation.get());
    gtk_widget_destroy(GTK_WIDGET(dialog));
}

void on_dialog_destroyed(GtkWidget*, gpointer data)
{
    auto& open = *static_cast<OpenDialog*>(data);
    if (!open.window)
        return;
    g_object_set_qdata(G_OBJECT(open.window), open_dialog_key(), nullptr);
    g_signal_handler_disconnect(open.window, open.window_destroyed);
    open.window = nullptr;
}

// The dialog goes with the window it prints for; then the program may end
// with window `main`, with no dialog left open.
void on_window_destroyed(GtkWidget*, gpointer data)
{
    gtk_widget_destroy(GTK_WIDGET(data));
}

// The engine's dialog would wait in a main loop of its own, modal, and while
// it runs the toolkit gives no other window a close request. So the shell
// opens its own, one that waits for nothing.
void open_dialog(GtkWindow* window, WebKitWebView* webview)
{
    // No parent: a window of its own. The capabilities the engine lays out
    // itself, as with its own dialog.
    GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, nullptr);
    gtk_print_unix_dialog_set_manual_capabilities(
        GTK_PRINT_UNIX_DIALOG(dialog),
        static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_NUMBER_UP | GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT
                                          | GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_REVERSE
                                          | GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE
                                          | GTK_PRINT_CAPABILITY_SCALE));
    gtk_print_unix_dialog_set_embed_page_setup(GTK_PRINT_UNIX_DIALOG(dialog), TRUE);
    // Each request gets its own operation, so no settings carry over from
    // one dialog to the next.
    auto* open = new OpenDialog {
        window, 0, support::GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(webview))
    };
    g_object_set_data_full(G_OBJECT(dialog), "zelvani-print", open,
                           [](gpointer data) { delete static_cast<OpenDialog*>(data); });
    g_object_set_qdata(G_OBJECT(window), open_dialog_key(), dialog);
    open->window_destroyed = g_signal_connect(window, "destroy", G_CALLBACK(on_window_destroyed), dialog);
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), open);
    g_signal_connect(dialog, "destroy", G_CALLBACK(on_dialog_destroyed), open);
    gtk_window_present(GTK_WINDOW(dialog));
}

gboolean on_print(WebKitWebView*, WebKitPrintOperation*, gpointer data)
{
    support::assert_main_thread();
    static_cast<PrintGuard*>(data)->print(PrintAsker::Page);
    return TRUE;
}

} // namespace

PrintGuard::PrintGuard(WebKitWebView* webview, std::shared_ptr<PrintBudget> budget)
    : m_webview(webview),
      m_budget(std::move(budget))
{
    support::assert_main_thread();
    // The presses the budget takes are the ones the toolkit reports from now.
    support::real_presses_of(GTK_WIDGET(webview));
    m_handlers.connect(webview, "print", G_CALLBACK(on_print), this);
}

void PrintGuard::print(PrintAsker asker)
{
    support::assert_main_thread();
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(m_webview));
    if (!GTK_IS_WINDOW(toplevel))
        return;
    GtkWindow* window = GTK_WINDOW(toplevel);
    if (g_object_get_qdata(G_OBJECT(window), open_dialog_key()))
        return;
    if (asker == PrintAsker::Page
        && !m_budget->try_print(support::real_presses_of(GTK_WIDGET(m_webview)), PrintBudget::Clock::now())) {
        tell_page_of_dropped_print(m_webview);
        return;
    }
    open_dialog(window, m_webview);
}

} // namespace zelvani::windows
