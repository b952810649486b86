#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace zelvani::support {

// Writes `sentence` as a warning to the console of the page in `webview`,
// for the web app's developers, who look there when the shell refused
// something a script asked for. The sentence is the shell's own, fixed
// text with nothing of the page's in it. Main thread only.
void warn_in_page_console(WebKitWebView* webview, std::string_view sentence);

} // namespace zelvani::support
