#include "navigation/window_documents_gtk.h"

#include "navigation/retry_page_gtk.h"
#include "navigation/web_app_return.h"
#include "navigation/window_documents.h"
#include "support/async_completion_glib.h"
#include "support/real_presses_gtk.h"
#include "support/run_on_main_glib.h"
#include "support/script_string_gtk.h"

#include <memory>
#include <optional>
#include <string>

namespace zelvani::navigation {

struct DocumentWatch : std::enable_shared_from_this<DocumentWatch> {
    explicit DocumentWatch(const origins::Allowed& origins) : allowed(origins) {}
    const origins::Allowed& allowed;
    WebAppReturn back;
    unsigned checks = 0; // documents committed so far; only the latest one's answer counts
};

namespace {

// A world of the shell's own, which no page script can reach (see below).
constexpr const char* origin_world = "zelvani-document-origin";

// `address` is null when the engine's address of the document does not parse.
void judge(DocumentWatch& watch, WebKitWebView* webview, const url::Url* address,
           const std::optional<origins::Origin>& origin)
{
    if (address && window_may_show(ShowingWindow::Main, origin, watch.allowed)) {
        watch.back.shown(*address);
        return;
    }
    if (const auto last = watch.back.refused(WebAppReturn::Clock::now(),
                                             support::real_presses_of(GTK_WIDGET(webview)).last()))
        load_from_main_loop(webview, *last);
    else
        show_retry_page(webview, RetryReason::Unreachable);
}

// The answer to the question about the document committed as number
// `serial`, at `address`.
void on_origin_read(DocumentWatch& watch, unsigned serial, const std::string& address, GObject* source,
                    GAsyncResult* result)
{
    support::assert_main_thread();
    std::optional<origins::Origin> origin;
    if (const auto text = support::finish_script_string(WEBKIT_WEB_VIEW(source), result))
        origin = origins::Origin::parse(*text);
    // An answer about a document since replaced says nothing of the one
    // shown now, which has a question of its own. Not knowing is not
    // allowing: a document that could not answer is judged as no one's.
    // A view taken out of its window as that closes has nothing to go back to.
    if (serial != watch.checks || !gtk_widget_get_parent(GTK_WIDGET(source)))
        return;
    const auto parsed = url::Url::parse(address);
    judge(watch, WEBKIT_WEB_VIEW(source), parsed ? &*parsed : nullptr, origin);
}

// The engine's own getter of the document's origin, read in a script world
// of the shell's own, which page scripts cannot reach or change (their
// redefinitions of `origin` or `self` live in the page's world): the
// security origin the engine enforces the same-origin rule with. The engine
// runs it in the document shown when it arrives; each document committed
// after that is asked again.
void ask_document(DocumentWatch& watch, WebKitWebView* webview, std::string address)
{
    static constexpr char read_origin[] = "self.origin";
    const auto answered = support::on_completion([watch = watch.shared_from_this(), serial = watch.checks,
                                                  address = std::move(address)](GObject* source, GAsyncResult* result) {
        on_origin_read(*watch, serial, address, source, result);
    });
    webkit_web_view_evaluate_javascript(webview, read_origin, -1, origin_world, nullptr, nullptr, answered.callback,
                                        answered.data);
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer data)
{
    support::assert_main_thread();
    if (event != WEBKIT_LOAD_COMMITTED)
        return;
    auto& watch = *static_cast<DocumentWatch*>(data);
    ++watch.checks;
    const char* uri = webkit_web_view_get_uri(webview);
    const auto address = url::Url::parse(uri ? uri : "");
    if (!address) {
        judge(watch, webview, nullptr, std::nullopt);
        return;
    }
    // A web page's origin is its address's (a sandboxed one's is opaque, but
    // still the server's page); a blank page's comes from whoever made it.
    if (address_tells_origin(*address))
        judge(watch, webview, &*address, origins::Origin::of(*address));
    else
        ask_document(watch, webview, std::string(address->href()));
}

} // namespace

MainWindowDocuments::MainWindowDocuments(WebKitWebView* webview, const origins::Allowed& allowed)
    : m_watch(std::make_shared<DocumentWatch>(allowed))
{
    support::assert_main_thread();
    // The view's presses are watched from now on, before its first page.
    support::real_presses_of(GTK_WIDGET(webview));
    m_handlers.connect(webview, "load-changed", G_CALLBACK(on_load_changed), m_watch.get());
}

MainWindowDocuments::~MainWindowDocuments() = default;

} // namespace zelvani::navigation
