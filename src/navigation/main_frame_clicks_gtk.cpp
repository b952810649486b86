#include "navigation/main_frame_clicks_gtk.h"

#include "support/gobject_ptr_glib.h"
#include "support/real_presses_gtk.h"
#include "support/run_on_main_glib.h"
#include "support/script_string_gtk.h"

#include <memory>
#include <optional>
#include <vector>

namespace zelvani::navigation {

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
// meanwhile, which is then taken for the main frame's.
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

// The one watcher of a content manager. Window `main` shares its manager
// with its pop-ups (related views), so the script runs in the pages of each
// of them, and a report does not say which page it came from. The click
// was the user's, and the toolkit saw its press in the view it was made
// in: that view, the one pressed last, gets the report.
struct ClickWatch {
    struct Watched {
        std::unique_ptr<support::GWeakPtr<WebKitWebView>> view;
        std::shared_ptr<MainFrameClicks> clicks;
    };
    std::vector<Watched> watched;
};

constexpr const char* watch_key = "zelvani-main-frame-clicks";

void forget_closed_views(ClickWatch& watch)
{
    std::erase_if(watch.watched, [](ClickWatch::Watched& one) { return !one.view->lock(); });
}

// The view pressed last, which the click was made in.
ClickWatch::Watched* last_pressed(ClickWatch& watch)
{
    forget_closed_views(watch);
    ClickWatch::Watched* chosen = nullptr;
    std::optional<support::RealPresses::Clock::time_point> latest;
    for (auto& one : watch.watched) {
        const auto view = one.view->lock();
        const auto pressed = support::real_presses_of(GTK_WIDGET(view.get())).last();
        if (pressed && (!latest || *pressed > *latest)) {
            latest = pressed;
            chosen = &one;
        }
    }
    return chosen;
}

void on_click_reported(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    support::assert_main_thread();
    const auto text = support::script_string(webkit_javascript_result_get_js_value(result));
    if (!text)
        return;
    ClickWatch::Watched* clicked = last_pressed(*static_cast<ClickWatch*>(data));
    if (!clicked)
        return;
    const auto link = url::Url::parse(*text);
    if (!link)
        return;
    clicked->clicks->note(*link, MainFrameClicks::Clock::now());
}

// The watcher of `manager`, made with its script and handler the first time.
ClickWatch& watch_of(WebKitUserContentManager* manager)
{
    if (auto* watch = static_cast<ClickWatch*>(g_object_get_data(G_OBJECT(manager), watch_key)))
        return *watch;
    auto* watch = new ClickWatch();
    // Freed when the manager is finalized, after its handlers are gone.
    g_object_set_data_full(G_OBJECT(manager), watch_key, watch,
                           [](gpointer data) { delete static_cast<ClickWatch*>(data); });
    // The report is posted while the click is dispatched, before the engine
    // starts the navigation, and both reach us in order over the one
    // connection to the web process: the click is known when its
    // navigation is judged.
    const std::string signal = std::string("script-message-received::") + handler;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(on_click_reported), watch);
    webkit_user_content_manager_register_script_message_handler_in_world(manager, handler, world);
    WebKitUserScript* script = webkit_user_script_new_for_world(watcher, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                                                nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
    return *watch;
}

} // namespace

void watch_main_frame_clicks(WebKitWebView* webview, std::shared_ptr<MainFrameClicks> clicks)
{
    support::assert_main_thread();
    // The view's presses are watched from now on, before its first page.
    support::real_presses_of(GTK_WIDGET(webview));
    ClickWatch& watch = watch_of(webkit_web_view_get_user_content_manager(webview));
    forget_closed_views(watch);
    watch.watched.push_back({ std::make_unique<support::GWeakPtr<WebKitWebView>>(webview), std::move(clicks) });
}

} // namespace zelvani::navigation
