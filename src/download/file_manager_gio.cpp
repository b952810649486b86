/*
 * Shows a file in the desktop's file manager over D-Bus, in two asynchronous steps. A
 * heap-allocated request carries the file's URI and the fallback from the connection attempt to
 * the method call and its reply. Each handler takes ownership back first, so every early return
 * frees the request. A failure at any step ends in the fallback.
 */
#include "download/file_manager_gio.h"

#include "support/gobject_ptr_glib.h"
#include "support/session_bus_address.h"
#include "support/session_bus_gio.h"

#include <gio/gio.h>

#include <memory>
#include <string>

namespace zelvani::download {

namespace {

using support::GObjectPtr;

// In milliseconds: without a reply after 25 seconds the call finishes with an error, and the
// fallback runs.
constexpr int reply_timeout_ms = 25'000;

struct ShowRequest {
    std::string uri;
    std::function<void()> fallback;
};

void on_shown(GObject* source, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(data));
    // Adopts the reference that on_connected left open, so it is dropped here exactly once.
    auto connection = GObjectPtr<GDBusConnection>::adopt(G_DBUS_CONNECTION(source));
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_connection_call_finish(connection.get(), result, &error);
    g_dbus_connection_close(connection.get(), nullptr, nullptr, nullptr);
    // The reply's content is not read; only an error, a timeout included, counts as failure.
    if (error)
        request->fallback();
}

void on_connected(GObject*, GAsyncResult* result, gpointer data)
{
    std::unique_ptr<ShowRequest> request(static_cast<ShowRequest*>(data));
    g_autoptr(GError) error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error);
    if (!connection) {
        request->fallback();
        return;
    }
    const char* uris[] = { request->uri.c_str(), nullptr };
    // Copies the URI into the variant, whose floating reference the call takes over.
    GVariant* arguments = g_variant_new("(^ass)", uris, "");
    // The connection's reference goes to the reply handler, which closes it.
    g_dbus_connection_call(connection, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems", arguments, nullptr, G_DBUS_CALL_FLAGS_NONE,
                           reply_timeout_ms, nullptr, on_shown, request.release());
}

} // namespace

void show_in_file_manager(const std::filesystem::path& file, std::function<void()> fallback)
{
    g_autoptr(GError) error = nullptr;
    g_autofree gchar* uri = g_filename_to_uri(file.c_str(), nullptr, &error);
    // A relative path has no URI; the fallback then runs before this function returns.
    if (!uri) {
        fallback();
        return;
    }
    auto request = std::make_unique<ShowRequest>(ShowRequest { uri, std::move(fallback) });
    // A private connection, so a bus that goes away never takes the shell
    // with it.
    const std::string address = support::session_bus_address(support::current_bus_environment());
    g_dbus_connection_new_for_address(address.c_str(), support::session_bus_flags, nullptr, nullptr, on_connected,
                                      request.release());
}

} // namespace zelvani::download
