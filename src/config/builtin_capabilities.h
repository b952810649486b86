#pragma once

#include "config/capability.h"

#include <string_view>

namespace zelvani::config {

// The grant compiled into the shell: the local start page in window "main"
// may ask to connect, and nothing else.
Capability static_capability();

// The grant made once the server has answered: pages of `server_origin` (an
// ASCII-serialised origin such as "https://example.org"), and local content
// too, in window "main" may use notifications and printing. Never `connect`,
// so the web app cannot point the shell elsewhere.
Capability server_capability(std::string_view server_origin);

} // namespace zelvani::config
