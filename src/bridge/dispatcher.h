#pragma once

#include "bridge/call_origin_classifier.h"
#include "bridge/channel_data_queue.h"
#include "bridge/command_table.h"
#include "bridge/invoke_types.h"
#include "bridge/key_mismatch_log.h"
#include "bridge/plugin_registry.h"
#include "bridge/resolver.h"
#include "config/call_origin.h"

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zelvani::bridge {

// The command authority's question: may this command key run for this
// window, web view and origin? The error is the authority's refusal.
using AuthorityCheck =
    std::function<std::expected<void, std::string>(std::string_view command_key, std::string_view window_label,
                                                   std::string_view webview_label, const config::CallOrigin& origin)>;

// Where the lines about refused invoke keys go (the first in full, then
// counts; see KeyMismatchLog); standard error in the shell.
using DiagnosticSink = std::function<void(std::string_view line)>;
void write_to_stderr(std::string_view line);

// Which window and web view a call came from.
struct CallSite {
    std::string window_label;
    std::string webview_label;
};

// Everything the dispatcher consults, owned elsewhere (by the bridge) and
// alive as long as the dispatcher.
struct DispatcherParts {
    std::string invoke_key;
    AuthorityCheck authority;
    const CommandTable& commands;
    const PluginRegistry& plugins;
    ChannelDataQueue& channel_data;
    const ContentSchemes& content_schemes;
    DiagnosticSink diagnostics = write_to_stderr;
    // Shared by every dispatcher that writes to the same sink.
    std::shared_ptr<KeyMismatchLog> key_mismatches = std::make_shared<KeyMismatchLog>();
};

// Checks and routes every call of both transports: the invoke key, the
// authority's gate, then the application's table or a plugin. Every call
// with the right key is answered exactly once through its resolver; a call
// with a wrong key is not answered at all. Main thread (it runs where the
// web engine delivers requests); the resolver may be called from anywhere.
class Dispatcher {
public:
    explicit Dispatcher(DispatcherParts parts) : m_parts(std::move(parts)) {}

    void dispatch(InvokeRequest request, const CallSite& site, Resolver resolver) const;

    // Whether `invoke_key` is the page scripts' key. A wrong one is logged
    // (see KeyMismatchLog); its call must get no answer at all.
    bool accepts_key(std::string_view invoke_key) const;

private:
    void route(InvokeRequest& request, const CallSite& site, const config::CallOrigin& origin,
               const Resolver& resolver) const;

    DispatcherParts m_parts;
};

} // namespace zelvani::bridge
