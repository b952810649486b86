#include "startup/single_instance_gtk.h"

#include "startup/instance_name.h"
#include "startup/run_gtk.h"
#include "support/run_on_main_glib.h"
#include "support/session_bus_address.h"
#include "support/session_bus_gio.h"

#include <glib/gstdio.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace zelvani::startup {

namespace {

// The desktop's standard interface for bringing a running program forward.
constexpr char activation_interface_xml[] = R"(<node>
  <interface name="org.freedesktop.Application">
    <method name="Activate"><arg type="a{sv}" name="platform_data" direction="in"/></method>
  </interface>
</node>)";

// A later launch waits this long for the first copy's answer before it
// gives up and says so; the first copy answers from its event loop.
constexpr int activation_deadline_ms = 10000;

// How long a later launch keeps trying to hand over or take over: the first
// copy may be just starting (its address not yet noted) or just ending
// (its lock not yet let go). A user who clicks the launcher twice meets the
// first; one who reopens the window as it closes, the second.
constexpr auto handover_deadline = std::chrono::seconds(10);
constexpr auto handover_retry = std::chrono::milliseconds(200);

// "com.example.App" is reached at "/com/example/App", as desktops expect.
std::string object_path_of(const std::string& application_id)
{
    std::string path = "/" + application_id;
    for (char& c : path) {
        if (c == '.')
            c = '/';
        else if (c == '-')
            c = '_';
    }
    return path;
}

// The desktop's proof that the user launched us: the first copy may take
// the focus with it. Wayland's token is tried first, as the toolkit does,
// then the launch's startup id (taken out of the environment already).
GVariant* platform_data(const std::string& desktop_startup_id)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    for (const char* id : { g_getenv("XDG_ACTIVATION_TOKEN"), desktop_startup_id.c_str() }) {
        if (id && *id && g_utf8_validate(id, -1, nullptr)) {
            g_variant_builder_add(&builder, "{sv}", "desktop-startup-id", g_variant_new_string(id));
            break;
        }
    }
    return g_variant_builder_end(&builder);
}

// The folder as the lock sees it, whatever way its path was spelt (a link,
// "..", a doubled "/"); made by the claim if missing, so it can be resolved.
std::string canonical_folder(const std::string& data_directory)
{
    char resolved[PATH_MAX];
    return ::realpath(data_directory.c_str(), resolved) ? std::string(resolved) : data_directory;
}

// The bus's id, which tells this bus from the one a copy noted its address
// on (the session before a new login, say): names on two buses are unrelated.
std::optional<std::string> bus_id_of(GDBusConnection* connection, GError** error)
{
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "GetId", nullptr,
        G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, activation_deadline_ms, nullptr, error);
    if (!reply)
        return std::nullopt;
    const char* id = nullptr;
    g_variant_get(reply, "(&s)", &id);
    return std::string(id);
}

// Asks the copy that holds `folder` to show its window, at the address it
// noted there and nowhere else: a program that took the folder's well-known
// name first would get the call, and the launch's startup id with it.
// Returns why it could not be asked, or nothing once it answered.
std::optional<std::string> ask_first_instance(int folder, const std::string& object_path,
                                              const std::string& desktop_startup_id)
{
    const std::string address = support::session_bus_address(support::current_bus_environment());
    g_autoptr(GError) error = nullptr;
    auto connection = support::GObjectPtr<GDBusConnection>::adopt(
        g_dbus_connection_new_for_address_sync(address.c_str(), support::session_bus_flags, nullptr, nullptr, &error));
    if (!connection)
        return std::string("no session bus at ") + address + ": " + (error ? error->message : "no connection");
    const auto noted = read_instance_address(folder);
    if (!noted)
        return std::string("no answer: it has noted no address on the session bus");
    const auto bus_id = bus_id_of(connection.get(), &error);
    if (!bus_id)
        return std::string("no answer from the session bus: ") + (error ? error->message : "no reply");
    if (*bus_id != noted->bus_id)
        return std::string("no answer: it is on another session bus");
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        connection.get(), noted->unique_name.c_str(), object_path.c_str(), "org.freedesktop.Application", "Activate",
        g_variant_new("(@a{sv})", platform_data(desktop_startup_id)), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
        activation_deadline_ms, nullptr, &error);
    if (!reply)
        return "no answer at " + noted->unique_name + ": " + (error ? error->message : "no reply");
    return std::nullopt;
}

} // namespace

FirstInstance::FirstInstance(FolderClaim claim, std::string application_id, std::string bus_name)
    : m_claim(std::move(claim)),
      m_application_id(std::move(application_id)),
      m_bus_name(std::move(bus_name)),
      m_cancellable(support::GObjectPtr<GCancellable>::adopt(g_cancellable_new()))
{
    // What a copy before this one noted is gone with it; a launch that comes
    // before this copy's address is noted finds none, and asks again.
    if (m_claim.folder)
        forget_instance_address(m_claim.folder.get());
    // Connecting waits on the bus, so it runs without holding up the start.
    if (!g_dbus_is_name(m_application_id.c_str()) || !g_dbus_is_name(m_bus_name.c_str()))
        return;
    const std::string address = support::session_bus_address(support::current_bus_environment());
    g_dbus_connection_new_for_address(address.c_str(), support::session_bus_flags, nullptr, m_cancellable.get(),
                                      on_connected, this);
}

FirstInstance::~FirstInstance()
{
    // The pending calls' callbacks point at this object.
    g_cancellable_cancel(m_cancellable.get());
    if (m_name_id)
        g_bus_unown_name(m_name_id);
    if (m_application_name_id)
        g_bus_unown_name(m_application_name_id);
    if (m_object_id)
        g_dbus_connection_unregister_object(m_connection.get(), m_object_id);
}

void FirstInstance::on_connected(GObject*, GAsyncResult* result, gpointer data)
{
    g_autoptr(GError) error = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_finish(result, &error);
    if (!connection)
        return; // cancelled, or no bus: nothing to answer on
    support::assert_main_thread();
    auto& self = *static_cast<FirstInstance*>(data);
    self.m_connection = support::GObjectPtr<GDBusConnection>::adopt(connection);
    g_autoptr(GDBusNodeInfo) node = g_dbus_node_info_new_for_xml(activation_interface_xml, nullptr);
    static const GDBusInterfaceVTable vtable { on_method_call, nullptr, nullptr, {} };
    self.m_object_id = g_dbus_connection_register_object(connection, object_path_of(self.m_application_id).c_str(),
                                                         node->interfaces[0], &vtable, &self, nullptr, nullptr);
    // The address is noted once the object answers, so whoever reads it can
    // be answered; the bus's id comes first, in one round trip.
    if (self.m_claim.folder)
        g_dbus_connection_call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                               "GetId", nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, -1,
                               self.m_cancellable.get(), on_bus_id, &self);
    // The folder's name is what a launch of an earlier release calls. The
    // plain application id is what a desktop or a tool asks when it knows
    // only the program: the copy that comes first holds it, and the next one
    // in line takes it over when that one ends.
    self.m_name_id = g_bus_own_name_on_connection(connection, self.m_bus_name.c_str(),
                                                  G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr, on_name_lost, &self,
                                                  nullptr);
    self.m_application_name_id = g_bus_own_name_on_connection(
        connection, self.m_application_id.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
}

void FirstInstance::on_bus_id(GObject* connection, GAsyncResult* result, gpointer data)
{
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error);
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED))
        return; // this object is gone
    support::assert_main_thread();
    auto& self = *static_cast<FirstInstance*>(data);
    InstanceAddress address;
    if (reply) {
        const char* id = nullptr;
        g_variant_get(reply, "(&s)", &id);
        address = { id, g_dbus_connection_get_unique_name(G_DBUS_CONNECTION(connection)) };
    }
    std::string why;
    if (!reply)
        why = std::string("the bus gave no id: ") + (error ? error->message : "no reply");
    else if (!is_bus_id(address.bus_id) || !is_unique_bus_name(address.unique_name))
        why = "the bus gave an id or a name of another form";
    else if (auto noted = note_instance_address(self.m_claim.folder.get(), address); !noted)
        why = noted.error();
    if (!why.empty())
        std::fprintf(stderr,
                     "Zelvani could not note its address on the session bus, so later launches cannot reach it (%s)\n",
                     why.c_str());
}

void FirstInstance::on_name_lost(GDBusConnection* connection, const char* name, gpointer data)
{
    support::assert_main_thread();
    auto& self = *static_cast<FirstInstance*>(data);
    // A bus that went away takes the name with it: no other program has it.
    if (!connection || g_dbus_connection_is_closed(connection) || std::exchange(self.m_said_name_lost, true))
        return;
    // The window shows all the same, and later launches reach this copy at
    // its address; but whatever calls the name reaches another program.
    std::fprintf(stderr, "Zelvani does not have its name %s on the session bus: another program holds it\n", name);
}

void FirstInstance::on_method_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                                   GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
{
    support::assert_main_thread();
    auto& self = *static_cast<FirstInstance*>(data);
    // The bus checked the arguments against the interface: one a{sv}.
    if (g_strcmp0(method, "Activate") == 0 && self.m_present) {
        g_autoptr(GVariant) platform = g_variant_get_child_value(parameters, 0);
        const char* startup_id = nullptr;
        g_variant_lookup(platform, "desktop-startup-id", "&s", &startup_id);
        self.m_present(startup_id ? startup_id : "");
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

std::expected<std::unique_ptr<FirstInstance>, LaterLaunch> claim_instance(const std::string& application_id,
                                                                          const std::string& data_directory,
                                                                          const std::string& desktop_startup_id)
{
    support::assert_main_thread();
    // Nothing else runs yet, so waiting here holds up nothing but this launch.
    const auto give_up = std::chrono::steady_clock::now() + handover_deadline;
    std::string bus_name;
    std::optional<std::string> unanswered;
    for (;;) {
        FolderClaim claim;
        if (!data_directory.empty()) {
            g_mkdir_with_parents(data_directory.c_str(), 0700);
            claim = claim_folder(data_directory);
        }
        // Keyed by the folder the lock is on, resolved once it exists.
        if (bus_name.empty())
            bus_name = instance_bus_name(application_id, canonical_folder(data_directory));
        if (!claim.held_by_another)
            return std::make_unique<FirstInstance>(std::move(claim), application_id, bus_name);
        unanswered = ask_first_instance(claim.folder.get(), object_path_of(application_id), desktop_startup_id);
        if (!unanswered)
            return std::unexpected(LaterLaunch { exit_normal });
        if (std::chrono::steady_clock::now() >= give_up)
            break;
        g_usleep(std::chrono::microseconds(handover_retry).count());
    }
    // Neither shown nor started: the launch failed, and says so.
    std::fprintf(stderr,
                 "Zelvani is already running with the data in %s, but could not be asked to show its window (%s)\n",
                 data_directory.c_str(), unanswered->c_str());
    return std::unexpected(LaterLaunch { exit_fatal });
}

} // namespace zelvani::startup
