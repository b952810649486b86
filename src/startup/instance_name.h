#pragma once

#include <string>
#include <string_view>

namespace zelvani::startup {

// The session-bus name at which the copy running on one website-data folder
// answers later launches: the application id with one more element, "d"
// and 16 hex digits of a hash (64-bit FNV-1a) of the folder's canonical path,
// so the name is keyed by the same folder as the lock. Two copies on two
// folders (two XDG_DATA_HOME) thus answer under two names, and a later
// launch reaches the copy on its own folder. The hash is fixed, not the
// standard library's, so every build names a folder alike. A name under the
// application id is also one a desktop's sandbox lets the program own.
std::string instance_bus_name(std::string_view application_id, std::string_view canonical_folder);

} // namespace zelvani::startup
