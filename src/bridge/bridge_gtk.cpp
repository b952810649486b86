#include "bridge/bridge_gtk.h"

#include "bridge/limits.h"
#include "bridge/names.h"
#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"
#include "support/scheme_response_gtk.h"
#include "support/script_string_gtk.h"

#include <libsoup/soup.h>

#include <cstring>
#include <memory>
#include <vector>

namespace zelvani::bridge {

namespace {

struct SchemeContext {
    Bridge& bridge;
    SiteLookup lookup;
};

// Reads into `buffer` until it is full or the stream ends; returns how much
// it read.
std::size_t read_into(GInputStream* stream, char* buffer, std::size_t size)
{
    std::size_t filled = 0;
    while (filled < size) {
        const gssize got = g_input_stream_read(stream, buffer + filled, size - filled, nullptr, nullptr);
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

std::string read_body(WebKitURISchemeRequest* request)
{
    std::string body;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (!stream)
        return body;
    auto owned = support::GObjectPtr<GInputStream>::adopt(stream);
    // The engine hands the body over as an in-memory stream, so reading it
    // here does not wait on anything, but the stream cannot tell its size.
    // Most bodies are small, and the first read says whether this one is.
    char start[16384];
    const std::size_t started = read_into(stream, start, sizeof start);
    if (started < sizeof start) {
        body.assign(start, started);
        return body;
    }
    // A large body goes straight into one buffer with room for the largest
    // the bridge takes, plus the one byte past the ceiling that is enough
    // for the parser to refuse it. Pages the body does not reach are never
    // touched, so the room costs address space, not memory; a buffer that
    // grew as it went would copy the body and touch its pages again at every
    // step.
    constexpr std::size_t enough = limits::max_body_bytes + 1;
    body.resize_and_overwrite(enough, [&](char* data, std::size_t size) {
        std::memcpy(data, start, started);
        return started + read_into(stream, data + started, size - started);
    });
    return body;
}

Headers read_headers(WebKitURISchemeRequest* request)
{
    Headers headers;
    SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
    if (!soup_headers)
        return headers;
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_headers);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value))
        headers.append(name, value);
    return headers;
}

void on_ipc_request(WebKitURISchemeRequest* request, gpointer data)
{
    support::assert_main_thread();
    auto& context = *static_cast<SchemeContext*>(data);
    WebKitWebView* webview = webkit_uri_scheme_request_get_web_view(request);
    const std::optional<CallSite> site = webview ? context.lookup(webview) : std::nullopt;

    const char* method = webkit_uri_scheme_request_get_http_method(request);
    SchemeRequest parsed { method ? method : "GET", webkit_uri_scheme_request_get_uri(request), read_headers(request),
                           read_body(request) };

    // The request stays alive until it is finished, which may be after a
    // command answered from a worker thread.
    auto owned = std::make_shared<support::GObjectPtr<WebKitURISchemeRequest>>(
        support::GObjectPtr<WebKitURISchemeRequest>::retain(request));
    context.bridge.handle_scheme_request(std::move(parsed), site ? WebViewPresence::Present : WebViewPresence::Gone,
                                         site.value_or(CallSite {}), [owned](SchemeAnswer answer) {
                                             auto finish = [owned, answer = std::move(answer)] {
                                                 support::finish_scheme_request(owned->get(), answer.status,
                                                                                answer.headers, answer.body);
                                             };
                                             support::run_on_main_now_or_later(std::move(finish));
                                         });
}

// Runs `script` in the main frame of the web view, on the main thread, if the
// view still exists by then.
void evaluate_in_page(const std::shared_ptr<support::GWeakPtr<WebKitWebView>>& weak_view, std::string script)
{
    auto run = [weak_view, script = std::move(script)] {
        if (auto webview = weak_view->lock())
            webkit_web_view_evaluate_javascript(webview.get(), script.data(), static_cast<gssize>(script.size()),
                                                nullptr, nullptr, nullptr, nullptr, nullptr);
    };
    support::run_on_main_now_or_later(std::move(run));
}

struct MessageContext {
    Bridge& bridge;
    CallSite site;
    std::shared_ptr<support::GWeakPtr<WebKitWebView>> webview;
    SharingViews sharing;
};

// Refuses the call in `text` in every page that may have sent it: the
// refusal settles the sender's call and is an unknown callback elsewhere.
void refuse_in_every_sender(const MessageContext& context, std::string_view text,
                            const std::vector<WebKitWebView*>& others)
{
    std::vector<std::shared_ptr<support::GWeakPtr<WebKitWebView>>> views { context.webview };
    for (WebKitWebView* other : others)
        views.push_back(std::make_shared<support::GWeakPtr<WebKitWebView>>(other));
    context.bridge.refuse_message_of_unknown_sender(text, [&views](const std::string& script) {
        for (const auto& view : views)
            evaluate_in_page(view, script);
    });
}

void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data)
{
    support::assert_main_thread();
    auto& context = *static_cast<MessageContext*>(data);
    auto webview = context.webview->lock();
    const auto message = support::script_string(webkit_javascript_result_get_js_value(result));
    if (!webview || !message)
        return;
    const std::string& text = *message;
    const std::vector<WebKitWebView*> others = context.sharing ? context.sharing() : std::vector<WebKitWebView*> {};
    if (!others.empty()) {
        refuse_in_every_sender(context, text, others);
        return;
    }
    const char* page_url = webkit_web_view_get_uri(webview.get());
    context.bridge.handle_message(
        text, page_url ? page_url : "", context.site,
        [weak = context.webview](std::string script) { evaluate_in_page(weak, std::move(script)); });
}

} // namespace

void register_ipc_scheme(WebKitWebContext* context, Bridge& bridge, SiteLookup lookup)
{
    support::assert_main_thread();
    const std::string scheme(names::ipc_scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_ipc_request,
                                           new SchemeContext { bridge, std::move(lookup) },
                                           [](gpointer data) { delete static_cast<SchemeContext*>(data); });
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          scheme.c_str());
}

std::expected<void, std::string> attach_bridge(WebKitWebView* webview, Bridge& bridge, const CallSite& site,
                                               SharingViews sharing)
{
    support::assert_main_thread();
    auto scripts = bridge.injection_scripts(site.window_label, site.webview_label);
    if (!scripts)
        return std::unexpected(scripts.error());

    WebKitUserContentManager* manager = webkit_web_view_get_user_content_manager(webview);
    for (const auto& source : *scripts) {
        // Top frame only: frames inside a page get no bridge and never learn
        // the invoke key.
        WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                                          nullptr);
        webkit_user_content_manager_add_script(manager, script);
        webkit_user_script_unref(script);
    }

    const std::string handler(names::ipc_message_handler);
    const std::string signal = "script-message-received::" + handler;
    g_signal_connect_data(
        manager, signal.c_str(), G_CALLBACK(on_script_message),
        new MessageContext { bridge, site, std::make_shared<support::GWeakPtr<WebKitWebView>>(webview),
                             std::move(sharing) },
        [](gpointer data, GClosure*) { delete static_cast<MessageContext*>(data); }, GConnectFlags {});
    if (!webkit_user_content_manager_register_script_message_handler(manager, handler.c_str()))
        return std::unexpected("the \"" + handler + "\" message handler is already registered");
    return {};
}

} // namespace zelvani::bridge
