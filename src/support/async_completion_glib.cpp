/*
 * Boxes a move-only function behind GIO's plain callback and data pointer.
 */
#include "support/async_completion_glib.h"

#include <memory>
#include <utility>

namespace zelvani::support {

AsyncCompletion on_completion(AsyncDone done)
{
    return AsyncCompletion {
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Frees `done` on return, so a second completion would use freed memory.
            const std::unique_ptr<AsyncDone> owned(static_cast<AsyncDone*>(data));
            (*owned)(source, result);
        },
        new AsyncDone(std::move(done)),
    };
}

} // namespace zelvani::support
