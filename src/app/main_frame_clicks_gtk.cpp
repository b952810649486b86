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
// script), only if no handler cancelled them (this listener is the first on
// the window, so it runs after the page's listeners on the way up from the
// link), and only on links whose target is the top frame itself: a link
// aimed at a named frame navigates that frame.
constexpr const char* watcher = R"js(
addEventListener("click", event => {
  if (!event.isTrusted || event.defaultPrevented || event.button !== 0)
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
