#include "notification/desktop_bus_gio.h"

#include "support/async_completion_glib.h"
#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"
#include "support/session_bus_address.h"
#include "support/session_bus_gio.h"

#include <gio/gio.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zelvani::notification {

namespace {

constexpr const char* server_name = "org.freedesktop.Notifications";
constexpr const char* server_path = "/org/freedesktop/Notifications";
constexpr const char* server_interface = "org.freedesktop.Notifications";

// How long a call waits for a reply. It matches the usual D-Bus default: a
// notification server that has not answered in 25 seconds is hung. Nothing
// waits meanwhile but the call's place among those in flight.
constexpr int reply_timeout_ms = 25'000;

using support::GObjectPtr;

// A D-Bus string is valid UTF-8 without U+0000. GVariant takes C strings, so
// an embedded NUL would silently cut the text short and invalid UTF-8 would
// only raise a critical warning; refusing here makes the call fail instead.
bool is_dbus_string(const std::string& text)
{
    return g_utf8_validate_len(text.data(), static_cast<gsize>(text.size()), nullptr);
}

bool all_dbus_strings(const NotifyCall& call)
{
    if (!is_dbus_string(call.app_name) || !is_dbus_string(call.app_icon) || !is_dbus_string(call.summary)
        || !is_dbus_string(call.body))
        return false;
    for (const auto& action : call.actions) {
        if (!is_dbus_string(action))
            return false;
    }
    for (const auto& [key, value] : call.hints) {
        if (!is_dbus_string(key) || !is_dbus_string(value))
            return false;
    }
    return true;
}

// Returns a floating (susssasa{sv}i) tuple.
GVariant* notify_arguments(const NotifyCall& call)
{
    std::vector<const gchar*> actions;
    actions.reserve(call.actions.size());
    for (const auto& action : call.actions)
        actions.push_back(action.c_str());

    std::vector<GVariant*> hints;
    hints.reserve(call.hints.size());
    for (const auto& [key, value] : call.hints)
        hints.push_back(g_variant_new_dict_entry(g_variant_new_string(key.c_str()),
                                                 g_variant_new_variant(g_variant_new_string(value.c_str()))));

    GVariant* children[] = {
        g_variant_new_string(call.app_name.c_str()),
        g_variant_new_uint32(call.replaces_id),
        g_variant_new_string(call.app_icon.c_str()),
        g_variant_new_string(call.summary.c_str()),
        g_variant_new_string(call.body.c_str()),
        g_variant_new_strv(actions.data(), static_cast<gssize>(actions.size())),
        g_variant_new_array(G_VARIANT_TYPE("{sv}"), hints.data(), hints.size()),
        g_variant_new_int32(call.expire_timeout),
    };
    return g_variant_new_tuple(children, G_N_ELEMENTS(children));
}

// Delivery for the shell: one connection to the session bus, made when the
// first notification needs it and made again after it closes, and calls
// that complete on the main context without any thread waiting for them.
// Every call in flight (waiting for the connection or for its reply, which
// a hung server delays by the whole timeout) counts against a ceiling; past
// it a call is dropped, silently, as every failed delivery is.
class SessionDelivery : public std::enable_shared_from_this<SessionDelivery> {
public:
    SessionDelivery(std::size_t max_in_flight, CallEnded on_call_ended)
        : m_max_in_flight(max_in_flight),
          m_on_call_ended(std::move(on_call_ended))
    {
    }

    // `arguments` is floating and consumed.
    void call(const char* method, GVariant* arguments, const GVariantType* reply_type)
    {
        support::assert_main_thread();
        g_autoptr(GVariant) owned = g_variant_ref_sink(arguments);
        const std::string address = support::session_bus_address(support::current_bus_environment());
        if (m_in_flight >= m_max_in_flight)
            return;
        ++m_in_flight;
        // The environment decides the bus at every delivery; a new address
        // means a new connection.
        if (m_connection && address != m_address)
            m_connection = {};
        if (m_connection && !g_dbus_connection_is_closed(m_connection.get())) {
            send(m_connection.get(), { method, g_variant_ref(owned), reply_type });
            return;
        }
        m_waiting.push_back({ method, g_variant_ref(owned), reply_type });
        if (!m_connecting || address != m_address) {
            m_connecting = true;
            m_address = address;
            connect(address, ++m_generation);
        }
    }

private:
    struct Call {
        const char* method;
        GVariant* arguments; // owned, not floating
        const GVariantType* reply_type;
    };

    void connect(const std::string& address, std::uint64_t generation)
    {
        // The delivery lives until the attempt ends; the attempt's number
        // tells whether a newer one took over meanwhile.
        const auto done = support::on_completion(
            [delivery = shared_from_this(), generation](GObject*, GAsyncResult* result) {
                support::assert_main_thread();
                g_autoptr(GError) error = nullptr;
                delivery->connected(
                    GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_finish(result, &error)),
                    generation);
            });
        g_dbus_connection_new_for_address(address.c_str(), support::session_bus_flags, nullptr, nullptr, done.callback,
                                          done.data);
    }

    void connected(GObjectPtr<GDBusConnection> connection, std::uint64_t generation)
    {
        if (generation != m_generation)
            return; // a newer attempt (another bus) owns the waiting calls
        m_connecting = false;
        std::vector<Call> waiting = std::exchange(m_waiting, {});
        if (connection)
            m_connection = GObjectPtr<GDBusConnection>::retain(connection.get());
        else
            m_in_flight -= waiting.size(); // no bus: these are lost
        const std::size_t in_flight = m_in_flight;
        for (Call& call : waiting) {
            if (connection) {
                send(connection.get(), call);
            } else {
                g_variant_unref(call.arguments);
                ended(in_flight);
            }
        }
    }

    // Last in each step: the observer may deliver again.
    void ended(std::size_t in_flight) const
    {
        if (m_on_call_ended)
            m_on_call_ended(in_flight);
    }

    void send(GDBusConnection* connection, Call call)
    {
        // Answer or error, the outcome is dropped; only the count matters.
        const auto done = support::on_completion(
            [delivery = shared_from_this()](GObject* source, GAsyncResult* result) {
                support::assert_main_thread();
                g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
                delivery->ended(--delivery->m_in_flight);
            });
        g_dbus_connection_call(connection, server_name, server_path, server_interface, call.method, call.arguments,
                               call.reply_type, G_DBUS_CALL_FLAGS_NONE, reply_timeout_ms, nullptr, done.callback,
                               done.data);
        g_variant_unref(call.arguments);
    }

    const std::size_t m_max_in_flight;
    const CallEnded m_on_call_ended;
    GObjectPtr<GDBusConnection> m_connection;
    std::string m_address;
    bool m_connecting = false;
    std::uint64_t m_generation = 0;
    std::vector<Call> m_waiting;
    std::size_t m_in_flight = 0;
};

} // namespace

DesktopBus session_desktop_bus(std::size_t max_in_flight, CallEnded on_call_ended)
{
    auto delivery = std::make_shared<SessionDelivery>(max_in_flight, std::move(on_call_ended));
    return DesktopBus {
        .notify =
            [delivery](const NotifyCall& call) {
                if (all_dbus_strings(call))
                    delivery->call("Notify", notify_arguments(call), G_VARIANT_TYPE("(u)"));
            },
        .close =
            [delivery](const std::vector<std::uint32_t>& ids) {
                for (const std::uint32_t id : ids)
                    delivery->call("CloseNotification", g_variant_new("(u)", id), G_VARIANT_TYPE_UNIT);
            },
    };
}

} // namespace zelvani::notification
