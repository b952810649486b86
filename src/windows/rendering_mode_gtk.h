#pragma once

#include "windows/rendering_mode.h"

#include <webkit2/webkit2.h>

namespace zelvani::windows {

// Looks for a GPU that can render (see rendering_mode.h): a few directory
// reads, no GL.
RenderingMode detect_rendering_mode();

// Prepares the engine for `mode`. Without a GPU, the engine's DMA-BUF
// renderer, which shares GPU buffers with the web processes, has nothing to
// do: a web view without accelerated compositing paints into shared memory.
// Initialising it anyway costs memory and main-thread time while the engine's
// context is made, so it is switched off through the engine's own variable,
// unless the user set that variable.
// Must run on the main thread while no other thread exists (before the
// instance claim, the early server check and the toolkit start): it changes
// the environment, which every thread reads without a lock.
void prepare_engine_for(RenderingMode mode);

// Without a GPU, turns the web view's accelerated compositing off. Call on a
// new web view before it loads anything. Main thread only.
void apply_rendering_mode(WebKitWebView* webview, RenderingMode mode);

} // namespace zelvani::windows
