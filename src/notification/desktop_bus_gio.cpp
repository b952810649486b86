#include "notification/desktop_bus_gio.h"

#include "notification/bus_address.h"
#include "support/gobject_ptr.h"

#include <gio/gio.h>

#include <vector>

namespace zelvani::notification {

namespace {

constexpr const char* kServerName = "org.freedesktop.Notifications";
constexpr const char* kServerPath = "/org/freedesktop/Notifications";
constexpr const char* kServerInterface = "org.freedesktop.Notifications";

// How long a delivery task waits for a reply. It matches the usual D-Bus
// default: a notification server that has not answered in 25 seconds is hung,
// and waiting longer would only keep a worker of the small task pool
// occupied while notifications pile up behind it.
constexpr int kReplyTimeoutMs = 25'000;

using support::GObjectPtr;

std::string take_message(GError* error, std::string_view what)
{
    std::string text(what);
    if (error && error->message) {
        text += ": ";
        text += error->message;
    }
    return text;
}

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

// A private connection to a message bus, closed (not just unreferenced) when
// the task is done, so the socket goes away with the task even if GDBus's
// own worker still holds a reference for a moment.
class BusConnection {
public:
    static std::expected<BusConnection, std::string> open(const std::string& address)
    {
        const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                                             | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
        g_autoptr(GError) error = nullptr;
        auto connection = GObjectPtr<GDBusConnection>::adopt(
            g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, &error));
        if (!connection)
            return std::unexpected(take_message(error, "cannot connect to the session bus"));
        return BusConnection(std::move(connection));
    }

    BusConnection(BusConnection&&) noexcept = default;
    BusConnection& operator=(BusConnection&&) = delete;
    ~BusConnection()
    {
        if (m_connection)
            g_dbus_connection_close_sync(m_connection.get(), nullptr, nullptr);
    }

    // Calls a method of the notification server; `arguments` is floating and
    // consumed. The reply is checked against `reply_type`; the caller owns it.
    std::expected<GVariant*, std::string> call(const char* method, GVariant* arguments, const GVariantType* reply_type)
    {
        g_autoptr(GError) error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(m_connection.get(), kServerName, kServerPath, kServerInterface,
                                                      method, arguments, reply_type, G_DBUS_CALL_FLAGS_NONE,
                                                      kReplyTimeoutMs, nullptr, &error);
        if (!reply)
            return std::unexpected(take_message(error, std::string(method) + " failed"));
        return reply;
    }

private:
    explicit BusConnection(GObjectPtr<GDBusConnection> connection) : m_connection(std::move(connection)) {}
    GObjectPtr<GDBusConnection> m_connection;
};

} // namespace

std::expected<std::uint32_t, std::string> send_notify(const std::string& bus_address, const NotifyCall& call)
{
    if (!all_dbus_strings(call))
        return std::unexpected("Notify failed: a text is not a valid D-Bus string (invalid UTF-8 or U+0000)");

    auto connection = BusConnection::open(bus_address);
    if (!connection)
        return std::unexpected(connection.error());
    auto reply = connection->call("Notify", notify_arguments(call), G_VARIANT_TYPE("(u)"));
    if (!reply)
        return std::unexpected(reply.error());

    g_autoptr(GVariant) answer = *reply;
    guint32 id = 0;
    g_variant_get(answer, "(u)", &id);
    return id;
}

std::expected<void, std::string> send_close_notifications(const std::string& bus_address,
                                                          std::span<const std::uint32_t> ids)
{
    if (ids.empty())
        return {};
    auto connection = BusConnection::open(bus_address);
    if (!connection)
        return std::unexpected(connection.error());
    for (const std::uint32_t id : ids) {
        auto reply = connection->call("CloseNotification", g_variant_new("(u)", id), G_VARIANT_TYPE_UNIT);
        if (!reply)
            return std::unexpected(reply.error());
        g_variant_unref(*reply); // an empty tuple
    }
    return {};
}

DesktopBus session_desktop_bus()
{
    return DesktopBus {
        .notify = [](const NotifyCall& call) {
            (void)send_notify(session_bus_address(current_bus_environment()), call);
        },
        .close = [](const std::vector<std::uint32_t>& ids) {
            (void)send_close_notifications(session_bus_address(current_bus_environment()), ids);
        },
    };
}

} // namespace zelvani::notification
