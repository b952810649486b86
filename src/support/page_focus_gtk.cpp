#include "support/page_focus_gtk.h"

#include "support/main_loop_later_glib.h"
#include "support/run_on_main_glib.h"

namespace zelvani::support {

namespace {

// A world of the shell's own, which no page script can reach.
constexpr const char* focus_world = "zelvani-focus";

void collect_webview(GtkWidget* widget, gpointer found)
{
    auto** view = static_cast<WebKitWebView**>(found);
    if (*view)
        return;
    if (WEBKIT_IS_WEB_VIEW(widget))
        *view = WEBKIT_WEB_VIEW(widget);
    else if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget), collect_webview, found);
}

} // namespace

void give_focus_to_page(WebKitWebView* webview)
{
    assert_main_thread();
    if (!webview)
        return;
    gtk_widget_grab_focus(GTK_WIDGET(webview));
    // Focusing the element again is what the engine tells screen readers of.
    // The page sees one more blur and focus of its element, as it did when
    // the view lost and got the keyboard; its document itself (no element
    // focused) and a frame's element stay as they are.
    static constexpr const char* refocus =
        "{ const element = document.activeElement;"
        "  if (element && element !== document.body && element !== document.documentElement"
        "      && element.localName !== 'iframe' && typeof element.focus === 'function') {"
        "    element.blur(); element.focus({ preventScroll: true }); } }";
    // After the toolkit has told screen readers of the view, which it does
    // from the main loop: the element's news must come last, or the view's
    // nameless object is what they say.
    run_later_while_alive<WebKitWebView>(
        webview, std::chrono::milliseconds(0),
        [](WebKitWebView* view) {
            webkit_web_view_evaluate_javascript(view, refocus, -1, focus_world, nullptr, nullptr, nullptr, nullptr);
        },
        G_PRIORITY_LOW);
}

void give_focus_to_page_of(GtkWidget* widget)
{
    assert_main_thread();
    WebKitWebView* view = nullptr;
    collect_webview(gtk_widget_get_toplevel(widget), &view);
    give_focus_to_page(view);
}

} // namespace zelvani::support
