#pragma once

#include <string>
#include <vector>

namespace zelvani::opener {

// Starts `argv` through the search path with GLib, detached (the child is
// reaped for us), standard output and error discarded; a `SpawnDetached`
// (system_opener.h). Any thread.
bool spawn_detached(const std::vector<std::string>& argv);

} // namespace zelvani::opener
