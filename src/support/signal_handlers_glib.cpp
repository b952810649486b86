/*
 * Keeps a heap record for each connection so that all can be ended together, passing over those
 * whose instance is already gone.
 */
#include "support/signal_handlers_glib.h"

namespace zelvani::support {

void SignalHandlers::connect(gpointer instance, const char* signal, GCallback callback, gpointer data, bool after)
{
    auto* handler = new Handler { G_OBJECT(instance), 0 };
    handler->id = g_signal_connect_data(instance, signal, callback, data, nullptr,
                                        after ? G_CONNECT_AFTER : static_cast<GConnectFlags>(0));
    g_object_add_weak_pointer(handler->instance, reinterpret_cast<gpointer*>(&handler->instance));
    m_handlers.push_back(handler);
}

void SignalHandlers::disconnect_all()
{
    for (Handler* handler : m_handlers) {
        if (handler->instance) {
            // Must come before the delete below, or GLib would later write null into freed memory.
            g_object_remove_weak_pointer(handler->instance, reinterpret_cast<gpointer*>(&handler->instance));
            g_signal_handler_disconnect(handler->instance, handler->id);
        }
        delete handler;
    }
    // The destructor may run after an explicit call and must find no deleted records.
    m_handlers.clear();
}

} // namespace zelvani::support
