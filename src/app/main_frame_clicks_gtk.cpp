#include "app/main_frame_clicks_gtk.h"

#include "support/run_on_main_glib.h"
#include "support/signal_glib.h"

namespace zelvani::app {

namespace {

// A world of its own: page scripts cannot reach its listener or its message
// handler, so only this script can report a click.
constexpr const char* world = "zelvani-main-frame-clicks";
constexpr const char* handler = "mainFrameClick";

// Injected into the top frame alone, so a report always speaks of the top
// document. Only clicks the user made count (isTrusted cannot be set by a
// script), only on links whose target is the top frame itself (a link aimed
// at a named frame navigates that frame), only without Ctrl or Shift (which
// ask for a new window), and only if no listener that ran before this one
// cancelled them.
//
// That is not every listener of the page. A click travels from the window
// down to the link and back up, and listeners of one target run in the order
// they were added. This one listens on the window on the way up, so the
// page's listeners on the link, on its ancestors and on the document run
// before it, and so do capturing ones on the window. But it is added before
// any page script runs (the engine injects document-start scripts when the
// document begins), so listeners the page adds on the window itself, on the
// way up, run after it: a click one of them cancels is still reported. The
// cancelled click starts no navigation, so the report lapses after its two
// seconds, unless the page itself starts a navigation to that very address
// meanwhile, which is then taken for the main frame's. The bridge's own
// click listener is a document-start script on the window too, in the
// page's world; which of the two runs first is the engine's order of
// worlds, which it does not document.
constexpr const char* watcher = R"js(
addEventListener("click", event => {
  if (!event.isTrusted || event.defaultPrevented || event.button !== 0 || event.ctrlKey || event.shiftKey)
    return;
  const link = event.target instanceof Element ? event.target.closest("a[href], area[href]") : null;
  if (!link)
    return;
  const base = document.querySelector("base[target]");
  const target = link.getAttribute("target") || (base ? base.getAttribute("target") : "") || "";
  if (!["", "_self", "_top", "_parent"].includes(target.toLowerCase()))
    return;
  window.webkit.messageHandlers.mainFrameClick.postMessage(link.href);
});
)js";

void on_click_reported(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    support::assert_main_thread();
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    if (!jsc_value_is_string(value))
        return;
    g_autofree char* text = jsc_value_to_string(value);
    if (const auto link = url::Url::parse(text ? text : ""))
        static_cast<MainFrameClicks*>(data)->note(*link, MainFrameClicks::Clock::now());
}

} // namespace

void watch_main_frame_clicks(WebKitWebView* webview, std::shared_ptr<MainFrameClicks> clicks)
{
    support::assert_main_thread();
    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(webview);
    // The report is posted while the click is dispatched, before the engine
    // starts the navigation, and both reach us in order over the one
    // connection to the web process: the click is known when its
    // navigation is judged. The handler is on the content manager, which
    // need not go with the view, so it keeps a share of what it reports into
    // and ends with the view: a report means nothing once the view is gone.
    const std::string signal = std::string("script-message-received::") + handler;
    support::connect_sharing(manager, signal.c_str(), G_CALLBACK(on_click_reported), std::move(clicks),
                             G_OBJECT(webview));
    webkit_user_content_manager_register_script_message_handler_in_world(manager, handler, world);
    WebKitUserScript* script = webkit_user_script_new_for_world(watcher, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                                                nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

} // namespace zelvani::app
