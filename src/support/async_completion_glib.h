#pragma once

#include <gio/gio.h>

#include <functional>

namespace zelvani::support {

// One asynchronous call's completion as a function, for the callback and
// user data of a GIO-style call (`..._async(..., completion.callback,
// completion.data)`): `done` runs once, on the context the call completes
// on, with the call's source and result, and is freed right after. Whether
// the answer is still wanted (a weak owner that may be gone, the number of
// the latest question) is decided from `done`'s own captures, so each call
// states it where it starts.
struct AsyncCompletion {
    GAsyncReadyCallback callback;
    gpointer data;
};

using AsyncDone = std::move_only_function<void(GObject* source, GAsyncResult* result)>;

// `done` must be handed to exactly one call, which runs it exactly once.
AsyncCompletion on_completion(AsyncDone done);

} // namespace zelvani::support
