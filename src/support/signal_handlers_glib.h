#pragma once

#include <glib-object.h>

#include <vector>

namespace zelvani::support {

// The signal handlers one object connects for itself, ended together when
// it goes: its handlers may then point at it plainly, since none runs once
// it is gone. A handler whose object went first has gone with it.
// Main thread only, like the signals.
class SignalHandlers {
public:
    SignalHandlers() = default;
    ~SignalHandlers() { disconnect_all(); }
    SignalHandlers(const SignalHandlers&) = delete;
    SignalHandlers& operator=(const SignalHandlers&) = delete;

    // Connects `callback` to `signal` of `instance` with `data`; with
    // `after`, it runs after the signal's default handler.
    void connect(gpointer instance, const char* signal, GCallback callback, gpointer data, bool after = false);

    void disconnect_all();

private:
    struct Handler {
        GObject* instance; // watched: set to null when it is finalized
        gulong id;
    };
    // Each handler on the heap, at an address the instance's weak pointer
    // can clear.
    std::vector<Handler*> m_handlers;
};

} // namespace zelvani::support
