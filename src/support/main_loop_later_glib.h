#pragma once

#include "support/gobject_ptr_glib.h"

#include <glib.h>

#include <chrono>
#include <functional>
#include <memory>

namespace zelvani::support {

// Runs `task` once on the main loop after `delay`, at `priority`. Returns
// the source's id, with which a caller may remove it before it runs. Main
// thread only.
guint run_later(std::chrono::milliseconds delay, std::function<void()> task, int priority = G_PRIORITY_DEFAULT);

// Runs `task` with `object` once on the main loop after `delay`, only if
// `object` still lives then: work that the end of a widget or view makes
// moot is dropped with it instead of touching what is gone. Main thread only.
template <typename T>
guint run_later_while_alive(T* object, std::chrono::milliseconds delay, std::function<void(T*)> task,
                            int priority = G_PRIORITY_DEFAULT)
{
    auto weak = std::make_shared<GWeakPtr<T>>(object);
    return run_later(
        delay,
        [weak, task = std::move(task)] {
            if (const auto alive = weak->lock())
                task(alive.get());
        },
        priority);
}

} // namespace zelvani::support
