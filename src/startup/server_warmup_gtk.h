#pragma once

#include "app/application.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace zelvani::startup {

// Starts the server check that the start page's first `connect` adopts, so
// its round trips overlap the toolkit's and the engine's start. Call it once,
// after this copy knows it is the one that runs.
void start_early_server_check(app::Application& application);

// Asks the engine to resolve the server's host name while the start page
// runs, so the web app's own navigation finds it known.
void prefetch_server_name(const app::Application& application, WebKitWebContext* context);

} // namespace zelvani::startup
