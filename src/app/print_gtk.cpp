#include "app/print_gtk.h"

#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"

namespace zelvani::app {

void print_page(WebKitWebView* webview)
{
    support::assert_main_thread();
    // Each request gets its own operation, so no settings carry over from
    // one dialog to the next.
    auto operation = support::GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(webview));
    webkit_print_operation_run_dialog(operation.get(), nullptr);
}

} // namespace zelvani::app
