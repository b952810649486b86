#pragma once

#include "config/manifest.h"

namespace zelvani::config {

// The manifests compiled into the shell: the application's own (allow and deny
// for each of its four commands) and those of the plugins. No capability of
// this program grants a plugin permission; the plugin manifests are here so
// that a capability naming one resolves rather than fails. The core manifests
// list the commands the page API reaches, not every command of the runtime.
Manifests builtin_manifests();

} // namespace zelvani::config
