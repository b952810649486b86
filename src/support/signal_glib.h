#pragma once

#include <glib-object.h>

#include <memory>

namespace zelvani::support {

// Connects `callback` to `signal` of `instance` with `data` as its user data,
// and gives the handler a share of `data`: what the callback points at lives
// at least as long as the handler, whoever else lets go of it first. Several
// handlers may share one object this way, with none of them borrowing from
// another.
//
// With `alive_while`, the handler also ends when that object is disposed:
// for a handler on one object (a web view's content manager, say) that only
// means something while another (the web view) exists.
//
// Returns the handler id. Main thread only, like the instance's signals.
template <typename T>
gulong connect_sharing(gpointer instance, const char* signal, GCallback callback, std::shared_ptr<T> data,
                       GObject* alive_while = nullptr)
{
    GClosure* closure = g_cclosure_new(callback, data.get(), nullptr);
    g_closure_add_finalize_notifier(closure, new std::shared_ptr<T>(std::move(data)),
                                    [](gpointer share, GClosure*) { delete static_cast<std::shared_ptr<T>*>(share); });
    if (alive_while)
        g_object_watch_closure(alive_while, closure);
    return g_signal_connect_closure(instance, signal, closure, FALSE);
}

} // namespace zelvani::support
