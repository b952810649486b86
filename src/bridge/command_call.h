#pragma once

#include "bridge/headers.h"
#include "bridge/invoke_types.h"
#include "bridge/resolver.h"
#include "config/call_origin.h"

#include <string>

namespace zelvani::bridge {

// Everything a command gets for one call. It must answer exactly once
// through `resolver`, now or later from a worker thread.
struct CommandCall {
    // The application command's name, or for a plugin the plugin command
    // ("notify" for "plugin:notification|notify").
    std::string command;
    InvokeBody body;
    Headers headers;
    std::string window_label;
    std::string webview_label;
    config::CallOrigin origin;
    Resolver resolver;
};

} // namespace zelvani::bridge
