#pragma once

#include <webkit2/webkit2.h>

namespace zelvani::app {

// Puts the engine's web processes into their sandbox, after a trial run of
// the sandbox launcher shows that this system can build one; otherwise says
// once on standard error that web content runs unsandboxed. Must run before
// the first web view exists. Main thread only.
void enable_web_process_sandbox(WebKitWebContext* context);

} // namespace zelvani::app
