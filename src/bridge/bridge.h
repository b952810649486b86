#pragma once

#include "bridge/call_origin_classifier.h"
#include "bridge/channel_data_queue.h"
#include "bridge/command_table.h"
#include "bridge/dispatcher.h"
#include "bridge/page_scripts.h"
#include "bridge/plugin_registry.h"
#include "bridge/scheme_request.h"

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelvani::bridge {

// The rejection of a script message whose sender cannot be told apart.
inline constexpr std::string_view unknown_sender_text =
    "The shell cannot tell which window sent this call while a pop-up window is open";

// The shell side of the page bridge, one per process, owned by the
// application. The web engine glue calls in with what the engine delivers
// and carries the results back; nothing here touches the toolkit.
//
// Threads: the handlers are entered on the main thread. Their `respond` and
// `evaluate` functions may be called later from a worker thread (commands
// answer from the task runtime), so the glue must marshal those to the main
// thread before it touches the engine.
class Bridge {
public:
    struct Setup {
        AuthorityCheck authority;
        PageScriptSettings scripts;
        DiagnosticSink diagnostics = write_to_stderr;
    };

    // Makes the invoke key and renders the page scripts; failing to get
    // random bytes is fatal for the caller.
    static std::expected<std::unique_ptr<Bridge>, std::string> create(Setup setup);

    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    // Filled by the application before the first page loads.
    CommandTable& commands() { return m_commands; }
    PluginRegistry& plugins() { return m_plugins; }
    ContentSchemes& content_schemes() { return m_content_schemes; }

    // The document-start scripts for a new web view, in injection order.
    std::expected<std::vector<std::string>, std::string> injection_scripts(std::string_view window_label,
                                                                           std::string_view webview_label) const;

    // One request of the "ipc" scheme. `respond` is called once with the
    // answer, or never when the request carried a wrong invoke key.
    void handle_scheme_request(SchemeRequest request, WebViewPresence web_view, const CallSite& site,
                               std::function<void(SchemeAnswer)> respond) const;

    // One message of the "ipc" script message handler, with the web view's
    // current URL. `evaluate` is called at most once with a script to run in
    // the page's main frame (a reply or a console error).
    void handle_message(std::string_view text, std::string_view page_url, const CallSite& site,
                        std::function<void(std::string)> evaluate) const;

    // One message of the "ipc" script message handler that any of several
    // pages may have posted: window `main` and its pop-ups share one handler,
    // and the engine does not say which page a message came from. It must not
    // run with `main`'s grants, yet its sender waits for an answer. So
    // `evaluate` is called at once, at most once: never for a wrong invoke
    // key (as for any call), with the console error for a message that does
    // not read, and otherwise with the script that rejects the call with
    // `unknown_sender_text`. That script settles the call in whichever page
    // sent it; any other page only logs that it has no such callback.
    void refuse_message_of_unknown_sender(std::string_view text,
                                          const std::function<void(std::string)>& evaluate) const;

    const Dispatcher& dispatcher() const { return m_dispatcher; }

private:
    Bridge(std::string invoke_key, PageScripts scripts, Setup setup);

    CommandTable m_commands;
    PluginRegistry m_plugins;
    ContentSchemes m_content_schemes;
    // Shared with reply functions, which may outlive a call's dispatch.
    std::shared_ptr<ChannelDataQueue> m_channel_data = std::make_shared<ChannelDataQueue>();
    PageScripts m_scripts;
    Dispatcher m_dispatcher;
};

} // namespace zelvani::bridge
