#pragma once

#include "app/application.h"

typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace zelvani::startup {

// Starts the server check that the start page's first `connect` adopts, so
// its round trips overlap the toolkit's and the engine's start. Call it once,
// after this copy knows it is the one that runs.
void start_early_server_check(app::Application& application);

// Asks the engine to resolve the server's host name while the start page
// runs, so the web app's own navigation finds it known.
void prefetch_server_name(const app::Application& application, WebKitWebContext* context);

// Has the engine open its connection to the server while the start page
// loads, so the web app's request finds it ready instead of waiting a round
// trip (and a TLS handshake) for it. Nothing is sent on it until the web
// app's own navigation. Call it once, after `window_view` has asked for the
// start page, whose web process it shares.
void open_server_connection(const app::Application& application, WebKitWebView* window_view);

} // namespace zelvani::startup
