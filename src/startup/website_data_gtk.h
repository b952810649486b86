#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace zelvani::startup {

// Keeps cookies that carry an expiry on disk, in a SQLite store beside the
// engine's own website data (local storage and the rest) for this program,
// so a sign-in held in such a cookie survives a restart. Cookies without an
// expiry stay in memory and end with the process. `data_folder` is the
// default context's (`default_website_data_directory`); a context made with
// a folder of its own uses that one. Must run before the first web view
// loads anything. Main thread only.
void keep_cookies_across_restarts(WebKitWebContext* context, const std::string& data_folder);

// Where the default context keeps website data: the desktop's data
// directory followed by the program name, so it follows the program's
// identity. Empty before the program has a name.
std::string default_website_data_directory();

} // namespace zelvani::startup
