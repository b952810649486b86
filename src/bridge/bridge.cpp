/*
 * Carries page calls from the engine to the commands and their results back. Both entry paths,
 * scheme requests and script messages, parse their input first and answer at once when it cannot
 * be dispatched. Otherwise they build or unwrap an InvokeRequest and pass it to the dispatcher
 * with a Resolver around the caller's reply function. Script replies are given the same channel
 * queue as the dispatcher.
 */
#include "bridge/bridge.h"

#include "bridge/invoke_key.h"
#include "bridge/invoke_message.h"
#include "bridge/message_reply.h"
#include "bridge/reply_script.h"

namespace zelvani::bridge {

std::expected<std::unique_ptr<Bridge>, std::string> Bridge::create(Setup setup)
{
    auto key = make_invoke_key();
    if (!key)
        return std::unexpected(key.error());
    // Rendered from the same key that the dispatcher receives below, so this has to happen before
    // the key is moved away.
    auto scripts = PageScripts::create(*key, setup.scripts);
    if (!scripts)
        return std::unexpected(scripts.error());
    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<Bridge>(new Bridge(std::move(*key), std::move(*scripts), std::move(setup)));
}

// The dispatcher is declared last in the class, so the tables and the queue named here are already
// built when it is initialised. Declaring it earlier would dereference `m_channel_data` before it
// exists.
Bridge::Bridge(std::string invoke_key, PageScripts scripts, Setup setup)
    : m_scripts(std::move(scripts)),
      m_dispatcher({
          .invoke_key = std::move(invoke_key),
          .authority = std::move(setup.authority),
          .commands = m_commands,
          .plugins = m_plugins,
          .channel_data = *m_channel_data,
          .content_schemes = m_content_schemes,
          .diagnostics = std::move(setup.diagnostics),
      })
{
}

std::expected<std::vector<std::string>, std::string> Bridge::injection_scripts(std::string_view window_label,
                                                                               std::string_view webview_label) const
{
    // Collected on each call, not in create(), where the plugin registry is still empty.
    const std::vector<std::string> plugin_scripts = m_plugins.page_scripts();
    return m_scripts.injection_scripts(window_label, webview_label, plugin_scripts);
}

void Bridge::handle_scheme_request(SchemeRequest request, WebViewPresence web_view, const CallSite& site,
                                   std::function<void(SchemeAnswer)> respond) const
{
    SchemeOutcome outcome = parse_scheme_request(std::move(request), web_view);
    if (auto* answer = std::get_if<SchemeAnswer>(&outcome)) {
        respond(std::move(*answer));
        return;
    }
    // `respond` is moved only here, after the early return that still needs it.
    Resolver resolver([respond = std::move(respond)](InvokeResponse response) { respond(scheme_answer(response)); });
    m_dispatcher.dispatch(std::move(std::get<InvokeRequest>(outcome)), site, std::move(resolver));
}

void Bridge::handle_message(std::string_view text, std::string_view page_url, const CallSite& site,
                            std::function<void(std::string)> evaluate) const
{
    auto message = parse_invoke_message(text);
    // Without a parsed message there are no callback ids to reject, so the page's console is the
    // only place left to report to.
    if (!message) {
        evaluate(console_error_script(message.error()));
        return;
    }
    // The origin comes from the URL the caller supplies, not from a field of the message, so a
    // page cannot name its own origin.
    auto origin = url::Url::parse(page_url);
    if (!origin) {
        evaluate(console_error_script("the page's URL cannot be read: " + origin.error()));
        return;
    }
    // Must be built before the request, which moves `command` out of the message while
    // channel_use_for still has to read it.
    const ReplyTarget target {
        message->callback,
        message->error,
        channel_use_for(message->command, message->custom_protocol_blocked),
    };
    InvokeRequest request {
        .command = std::move(message->command),
        .callback = message->callback,
        .error = message->error,
        .origin = std::move(*origin),
        .body = std::move(message->payload),
        .headers = std::move(message->headers),
        .invoke_key = std::move(message->invoke_key),
    };
    Resolver resolver([target, queue = m_channel_data, evaluate = std::move(evaluate)](InvokeResponse response) {
        evaluate(message_reply_script(response, target, *queue));
    });
    m_dispatcher.dispatch(std::move(request), site, std::move(resolver));
}

// Calls `evaluate` before returning and keeps no copy, so the function may capture the caller's
// locals by reference, as the GTK glue does with its list of views.
void Bridge::refuse_message_of_unknown_sender(std::string_view text,
                                              const std::function<void(std::string)>& evaluate) const
{
    auto message = parse_invoke_message(text);
    if (!message) {
        evaluate(console_error_script(message.error()));
        return;
    }
    // This path bypasses dispatch(), so the key has to be checked here.
    if (!m_dispatcher.accepts_key(message->invoke_key))
        return;
    // A plain text: nothing parked that one page could fetch from another.
    const ReplyTarget target { message->callback, message->error, ChannelUse::NotAllowed };
    evaluate(message_reply_script(failure(std::string(unknown_sender_text)), target, *m_channel_data));
}

} // namespace zelvani::bridge
