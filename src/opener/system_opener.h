#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvani::opener {

// Starts a program detached from us; true when it started. The program's
// outcome is never waited for.
using SpawnDetached = std::function<bool(const std::vector<std::string>& argv)>;

// The schemes the desktop's default handlers open for us: web, mail and
// telephone addresses.
bool is_default_handler_scheme(std::string_view scheme);

// The desktop launchers tried in turn, each with the URL as one argument of
// its own, so nothing in the URL is ever read by a shell.
std::vector<std::vector<std::string>> launcher_commands(std::string_view url);

// Hands `url` to the first launcher that starts. Returns false when none did;
// callers ignore that, as the user sees nothing either way.
bool open_with_default_handler(std::string_view url, const SpawnDetached& spawn);

} // namespace zelvani::opener
