#include "startup/single_instance_gtk.h"

#include "startup/instance_name.h"
#include "startup/run_gtk.h"
#include "support/run_on_main_glib.h"
#include "support/session_bus_address.h"
#include "support/session_bus_gio.h"

#include <glib/gstdio.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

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
// copy may be just starting (its name not yet on the bus) or just ending
// (its lock not yet let go). A user who clicks the launcher twice meets the
// first; one who reopens the window as it closes, the second.
constexpr auto handover_deadline = std::chrono::seconds(10);
constexpr auto handover_retry = std::chrono::milliseconds(200);

struct FolderLock {
    int fd = -1;
    bool held_by_another = false;
};

// Opened close-on-exec, so that no child (a web process, a launched
// handler that outlives the shell) keeps the folder locked after we end.
FolderLock lock_data_directory(const std::string& data_directory)
{
    if (data_directory.empty())
        return {};
    g_mkdir_with_parents(data_directory.c_str(), 0700);
    g_autofree char* path = g_build_filename(data_directory.c_str(), "instance.lock", nullptr);
    const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return {};
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return { .fd = -1, .held_by_another = held };
    }
    return { .fd = fd };
}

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
// "..", a doubled "/"); made by the lock if missing, so it can be resolved.
std::string canonical_folder(const std::string& data_directory)
{
    char resolved[PATH_MAX];
    return ::realpath(data_directory.c_str(), resolved) ? std::string(resolved) : data_directory;
}

// Asks the copy that answers under `bus_name` to show its window. Returns
// why it could not be asked, or nothing once it answered.
std::optional<std::string> ask_first_instance(const std::string& bus_name, const std::string& object_path,
                                              const std::string& desktop_startup_id)
{
    const std::string address = support::session_bus_address(support::current_bus_environment());
    g_autoptr(GError) error = nullptr;
    auto connection = support::GObjectPtr<GDBusConnection>::adopt(
        g_dbus_connection_new_for_address_sync(address.c_str(), support::session_bus_flags, nullptr, nullptr, &error));
    if (!connection)
        return std::string("no session bus at ") + address + ": " + (error ? error->message : "no connection");
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        connection.get(), bus_name.c_str(), object_path.c_str(), "org.freedesktop.Application", "Activate",
        g_variant_new("(@a{sv})", platform_data(desktop_startup_id)), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
        activation_deadline_ms, nullptr, &error);
    if (!reply)
        return "no answer at " + bus_name + ": " + (error ? error->message : "no reply");
    return std::nullopt;
}

} // namespace

FirstInstance::FirstInstance(int lock_fd, std::string application_id, std::string bus_name)
    : m_lock_fd(lock_fd),
      m_application_id(std::move(application_id)),
      m_bus_name(std::move(bus_name)),
      m_cancellable(support::GObjectPtr<GCancellable>::adopt(g_cancellable_new()))
{
    // Connecting waits on the bus, so it runs without holding up the start;
    // a launch in the moment before the name is taken finds no one to ask,
    // and asks again.
    if (!g_dbus_is_name(m_application_id.c_str()) || !g_dbus_is_name(m_bus_name.c_str()))
        return;
    const std::string address = support::session_bus_address(support::current_bus_environment());
    g_dbus_connection_new_for_address(address.c_str(), support::session_bus_flags, nullptr, m_cancellable.get(),
                                      on_connected, this);
}

FirstInstance::~FirstInstance()
{
    // The pending connection's callback points at this object.
    g_cancellable_cancel(m_cancellable.get());
    if (m_name_id)
        g_bus_unown_name(m_name_id);
    if (m_application_name_id)
        g_bus_unown_name(m_application_name_id);
    if (m_object_id)
        g_dbus_connection_unregister_object(m_connection.get(), m_object_id);
    if (m_lock_fd >= 0)
        ::close(m_lock_fd);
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
    // The names go last: whoever finds one can already be answered. Later
    // launches ask at the name of this copy's folder. The plain application
    // id is what a desktop or a tool asks when it knows only the program:
    // the copy that comes first holds it, and the next one in line takes it
    // over when that one ends.
    self.m_name_id = g_bus_own_name_on_connection(
        connection, self.m_bus_name.c_str(), G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE, nullptr, nullptr, nullptr, nullptr);
    self.m_application_name_id = g_bus_own_name_on_connection(
        connection, self.m_application_id.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr, nullptr);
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
        const FolderLock lock = lock_data_directory(data_directory);
        // Keyed by the folder the lock is on, resolved once it exists.
        if (bus_name.empty())
            bus_name = instance_bus_name(application_id, canonical_folder(data_directory));
        if (!lock.held_by_another)
            return std::make_unique<FirstInstance>(lock.fd, application_id, bus_name);
        unanswered = ask_first_instance(bus_name, object_path_of(application_id), desktop_startup_id);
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
