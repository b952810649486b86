#pragma once

#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace zelvani::support {

// The text of a script's value, or nothing when the value is no string. The
// value stays the caller's (a script message's value belongs to its message).
std::optional<std::string> script_string(JSCValue* value);

// Finishes an evaluation started with webkit_web_view_evaluate_javascript and
// gives its string result, or nothing when the script failed or returned no
// string. The value and any error are released here. Main thread only.
std::optional<std::string> finish_script_string(WebKitWebView* webview, GAsyncResult* result);

} // namespace zelvani::support
