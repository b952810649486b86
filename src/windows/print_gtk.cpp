#include "windows/print_gtk.h"

#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"

namespace zelvani::windows {

namespace {

// Marks a window while its print dialog is open. The mark lives on the
// window itself, so it belongs to that window alone and ends with it.
GQuark print_dialog_open()
{
    static const GQuark quark = g_quark_from_static_string("zelvani-print-dialog-open");
    return quark;
}

// The page's own print (window.print()) gets the engine's dialog as before,
// unless the window's dialog is open: then it returns at once and prints
// nothing. The other way round cannot happen: while the engine's dialog is
// open, the page's process waits in window.print() and makes no call.
gboolean on_print(WebKitWebView* webview, WebKitPrintOperation*, gpointer)
{
    support::assert_main_thread();
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(webview));
    return GTK_IS_WINDOW(toplevel) && g_object_get_qdata(G_OBJECT(toplevel), print_dialog_open());
}

} // namespace

void attach_print_guard(WebKitWebView* webview)
{
    support::assert_main_thread();
    // No user data: the handler points at nothing that could go before it.
    g_signal_connect(webview, "print", G_CALLBACK(on_print), nullptr);
}

void print_page(GtkWindow* window, WebKitWebView* webview)
{
    support::assert_main_thread();
    if (g_object_get_qdata(G_OBJECT(window), print_dialog_open()))
        return;
    // Whatever the dialog's loop runs, the window and its view stay alive
    // until the dialog has returned and the mark is taken off again.
    const auto kept_window = support::GObjectPtr<GtkWindow>::retain(window);
    const auto kept_view = support::GObjectPtr<WebKitWebView>::retain(webview);
    g_object_set_qdata(G_OBJECT(window), print_dialog_open(), GINT_TO_POINTER(1));
    // Each request gets its own operation, so no settings carry over from
    // one dialog to the next. The engine's only call that shows its dialog
    // waits in a main loop of its own; the one that returns at once prints
    // without asking.
    auto operation = support::GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(webview));
    webkit_print_operation_run_dialog(operation.get(), nullptr);
    g_object_set_qdata(G_OBJECT(window), print_dialog_open(), nullptr);
}

} // namespace zelvani::windows
