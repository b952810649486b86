/*
 * Gives the notification tests a D-Bus session bus of their own, a notification server on it and a
 * monitor that records calls as they cross the wire. PrivateSessionBus::start writes a
 * configuration and launches dbus-daemon; its address then goes to MockNotificationServer and
 * BusMonitor, which open separate connections to it. Daemon and server are children made by spawn
 * and held in a ChildProcess, whose stop() ends and reaps them. Failures to start come back as
 * error strings in std::expected. A monitor has to be started before the calls it is to record, as
 * it sees nothing sent earlier.
 */
#include "private_session_bus.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <utility>

extern char** environ;

namespace zelvani::notification::testing {

namespace {

constexpr const char* server_name = "org.freedesktop.Notifications";
constexpr const char* server_path = "/org/freedesktop/Notifications";

// Generous: a loaded CI machine may take seconds to start Python.
constexpr auto start_deadline = std::chrono::seconds(30);

// Starts a child that is sent SIGTERM should the forking (main) thread of
// this test process die first, so a crashing test leaves no daemons behind.
// `stdout_fd` of -1 sends the child's standard output to /dev/null.
std::expected<pid_t, std::string> spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extra_env,
                                        int stdout_fd)
{
    // Everything is prepared before fork: between fork and exec only
    // async-signal-safe calls are allowed, as GDBus threads may be running.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // execve finds the end of both arrays by their null entry. The pointers borrow from argv,
    // which outlives the fork.
    args.push_back(nullptr);

    // The extra variables come before the inherited ones, so a lookup that scans from the front,
    // as getenv does, finds the override when a name occurs twice.
    std::vector<std::string> env_storage(extra_env);
    for (char** e = environ; *e; ++e)
        env_storage.emplace_back(*e);
    std::vector<char*> env;
    // Pointers are taken once env_storage is complete: a later emplace_back could reallocate and
    // leave them dangling.
    for (auto& e : env_storage)
        env.push_back(e.data());
    env.push_back(nullptr);

    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null_fd < 0)
        return std::unexpected("cannot open /dev/null");
    const int out_fd = stdout_fd >= 0 ? stdout_fd : null_fd;
    const pid_t parent = getpid();

    const pid_t pid = fork();
    if (pid == 0) {
        // The death signal covers a parent that dies after prctl. One that died between fork and
        // prctl shows up as a changed getppid(), so the child exits by itself.
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
            _exit(127);
        // Both possible descriptors are opened close-on-exec; the copy dup2 makes is not, so
        // standard output survives execve while the original closes.
        if (dup2(out_fd, STDOUT_FILENO) < 0)
            _exit(127);
        // A failed execve is not reported by spawn, which has already returned a pid. Callers
        // notice the exit with 127 themselves: start_again by end of file on its pipe,
        // start_command by waitpid.
        execve(args[0], args.data(), env.data());
        _exit(127);
    }
    close(null_fd);
    if (pid < 0)
        return std::unexpected("cannot start " + argv[0]);
    return pid;
}

} // namespace

// The source is left at -1, so one object at a time is responsible for ending and reaping the
// child.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : m_pid(std::exchange(other.m_pid, -1)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept
{
    if (this != &other) {
        // The child held so far is ended first; overwriting its pid would leave it running with no
        // owner.
        stop();
        m_pid = std::exchange(other.m_pid, -1);
    }
    return *this;
}

void ChildProcess::stop()
{
    // Besides making a second stop() harmless, this keeps 0 and -1 away from kill, where they mean
    // a whole process group or every process that may be signalled.
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    // Blocks until the child has exited, so callers can rely on it being gone, and reaps it so
    // that no zombie remains.
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

std::expected<PrivateSessionBus, std::string> PrivateSessionBus::start()
{
    // mkdtemp replaces the XXXXXX in place, so pattern holds the real directory name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "zelvani-bus-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return std::unexpected("cannot make a temporary directory");

    PrivateSessionBus bus;
    // From here the destructor removes the directory, also when a later step fails.
    bus.m_directory = pattern;
    // A fixed socket path rather than a generated one, so that a daemon
    // started again listens at the very same address.
    const auto socket = bus.m_directory / "bus";
    bus.m_address = "unix:path=" + socket.string();
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the daemon reads it. The policy lets a connection own any name, which the mock server
    // needs to claim its own.
    std::ofstream(bus.m_directory / "bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>"
        << bus.m_address
        << "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
    if (auto started = bus.start_again(); !started)
        return std::unexpected(started.error());
    return bus;
}

std::expected<void, std::string> PrivateSessionBus::start_again()
{
    // The old daemon has to be gone before a new one listens on the same socket path. Without a
    // running child this does nothing.
    m_daemon.stop();
    int pipe_fds[2];
    if (pipe2(pipe_fds, O_CLOEXEC) != 0)
        return std::unexpected("cannot make a pipe");
    auto pid = spawn({ "/usr/bin/dbus-daemon", "--config-file=" + (m_directory / "bus.conf").string(),
                       "--print-address", "--nofork" },
                     {}, pipe_fds[1]);
    // The parent's copy of the write end must be closed, or the read below would never see end of
    // file when the daemon exits early.
    close(pipe_fds[1]);
    if (!pid) {
        close(pipe_fds[0]);
        return std::unexpected(pid.error());
    }
    m_daemon = ChildProcess(*pid);

    // The daemon prints its address once it listens; end of file before a
    // whole line means it failed to start.
    std::string line;
    char ch = 0;
    // Reads byte by byte up to the newline, not to end of file: a daemon that started well stays
    // running and may keep the pipe open.
    while (read(pipe_fds[0], &ch, 1) == 1 && ch != '\n')
        line += ch;
    close(pipe_fds[0]);
    if (line.empty())
        return std::unexpected("dbus-daemon printed no address");
    return {};
}

PrivateSessionBus::~PrivateSessionBus()
{
    // The daemon goes first, as its socket and configuration live in the directory removed next.
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    m_daemon.stop();
    if (!m_directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }
}

// The source's args are left empty, so its destructor does not drop references that now belong to
// this object.
RecordedCall::RecordedCall(RecordedCall&& other) noexcept
    : method(std::move(other.method)),
      args(std::exchange(other.args, {}))
{
}

RecordedCall::~RecordedCall()
{
    for (GVariant* arg : args)
        g_variant_unref(arg);
}

std::expected<MockNotificationServer, std::string> MockNotificationServer::start(const std::string& bus_address)
{
    // Debian's interpreter, where python3-dbusmock is installed; a plain
    // "python3" on PATH may be another one.
    return start_command(bus_address, { "/usr/bin/python3", "-m", "dbusmock", "--template", "notification_daemon" });
}

std::expected<MockNotificationServer, std::string> MockNotificationServer::start_hung(const std::string& bus_address)
{
    // The script goes through the same start_command, so it too must claim the notification name
    // before the deadline to count as started.
    return start_command(bus_address, { "/usr/bin/python3", ZELVANI_HUNG_NOTIFICATION_SERVER });
}

std::expected<MockNotificationServer, std::string> MockNotificationServer::start_command(
    const std::string& bus_address, std::vector<std::string> command)
{
    MockNotificationServer server;
    g_autoptr(GError) error = nullptr;
    // A new connection rather than the process's shared one, so closing it in the destructor
    // affects nobody else. It serves the polling below and later calls().
    server.m_observer = support::GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
        bus_address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                          | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    if (!server.m_observer)
        return std::unexpected(std::string("cannot connect to the private bus: ") + error->message);

    auto pid = spawn(std::move(command), { "DBUS_SESSION_BUS_ADDRESS=" + bus_address }, -1);
    if (!pid)
        return std::unexpected(pid.error());
    server.m_process = ChildProcess(*pid);

    // Wait for the condition that matters (the name is owned), polling the
    // bus until a deadline.
    const auto deadline = std::chrono::steady_clock::now() + start_deadline;
    while (std::chrono::steady_clock::now() < deadline) {
        // A failed call gives a null reply and counts as not owned yet, so the loop simply tries
        // again.
        g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
            server.m_observer.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", server_name), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1,
            nullptr, nullptr);
        gboolean owned = FALSE;
        if (reply)
            g_variant_get(reply, "(b)", &owned);
        if (owned)
            return server;
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child runs and its pid once it has exited.
        // That also reaps it, so m_process must give up the pid: a later stop() could signal an
        // unrelated process that has been given the same number.
        if (waitpid(*pid, &status, WNOHANG) == *pid) {
            server.m_process.forget();
            return std::unexpected("the mock notification server exited");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::unexpected("the mock notification server did not claim its name in time");
}

MockNotificationServer::~MockNotificationServer()
{
    m_process.stop();
    // m_observer is null when start_command failed to connect.
    if (m_observer)
        g_dbus_connection_close_sync(m_observer.get(), nullptr, nullptr);
}

// Asks the mock over D-Bus for its record, so every use is a fresh snapshot. A failed request
// gives an empty list, just like a server that has recorded nothing.
std::vector<RecordedCall> MockNotificationServer::calls() const
{
    std::vector<RecordedCall> calls;
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        m_observer.get(), server_name, server_path, "org.freedesktop.DBus.Mock", "GetCalls", nullptr,
        G_VARIANT_TYPE("(a(tsav))"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!reply)
        return calls;
    g_autoptr(GVariant) list = g_variant_get_child_value(reply, 0);
    const gsize count = g_variant_n_children(list);
    for (gsize i = 0; i < count; ++i) {
        g_autoptr(GVariant) entry = g_variant_get_child_value(list, i);
        // An entry has type (tsav): child 0 is a number not used here, child 1 the method name and
        // child 2 the arguments.
        g_autoptr(GVariant) method = g_variant_get_child_value(entry, 1);
        g_autoptr(GVariant) args = g_variant_get_child_value(entry, 2);
        RecordedCall call;
        call.method = g_variant_get_string(method, nullptr);
        const gsize arg_count = g_variant_n_children(args);
        for (gsize a = 0; a < arg_count; ++a) {
            g_autoptr(GVariant) boxed = g_variant_get_child_value(args, a);
            // Elements of an "av" are boxed variants; unboxing lets a test check for "s" or "u"
            // instead of "v". The returned reference is owned by call and dropped in
            // ~RecordedCall. A Notify call ends up with eight args.
            call.args.push_back(g_variant_get_variant(boxed));
        }
        calls.push_back(std::move(call));
    }
    return calls;
}

std::expected<std::unique_ptr<BusMonitor>, std::string> BusMonitor::start(const std::string& bus_address)
{
    std::unique_ptr<BusMonitor> monitor(new BusMonitor);
    g_autoptr(GError) error = nullptr;
    monitor->m_connection = support::GObjectPtr<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
        bus_address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                                          | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error));
    if (!monitor->m_connection)
        return std::unexpected(std::string("cannot connect the monitor: ") + error->message);

    // The filter runs on GDBus's own worker thread and sees every message
    // before anything else.
    monitor->m_filter = g_dbus_connection_add_filter(
        monitor->m_connection.get(), on_message, new std::shared_ptr<State>(monitor->m_state),
        [](gpointer state) { delete static_cast<std::shared_ptr<State>*>(state); });

    const gchar* rules[] = { "type='method_call',interface='org.freedesktop.Notifications'", nullptr };
    // "^as" reads the null-terminated rules array and "u" the flags. The rule limits the monitor
    // to method calls on the notification interface, so replies and signals are not recorded.
    g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
        monitor->m_connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Monitoring",
        "BecomeMonitor", g_variant_new("(^asu)", rules, 0U), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    if (!reply)
        return std::unexpected(std::string("cannot become a monitor: ") + error->message);
    return monitor;
}

BusMonitor::~BusMonitor()
{
    if (!m_connection)
        return;
    if (m_filter)
        g_dbus_connection_remove_filter(m_connection.get(), m_filter);
    g_dbus_connection_close_sync(m_connection.get(), nullptr, nullptr);
}

// Called for outgoing messages as well, hence the check of incoming. The filter owns the message:
// it must either return it or release it and return null.
GDBusMessage* BusMonitor::on_message(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data)
{
    State& state = **static_cast<std::shared_ptr<State>*>(data);
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL
        && g_strcmp0(g_dbus_message_get_interface(message), "org.freedesktop.Notifications") == 0) {
        const char* member = g_dbus_message_get_member(message);
        const char* signature = g_dbus_message_get_signature(message);
        {
            // Both lists grow under one lock, so senders[i] belongs to seen[i]. The strings are
            // copied here because the message is released below.
            std::lock_guard lock(state.lock);
            state.seen.push_back(Seen { member ? member : "", signature ? signature : "" });
            const char* sender = g_dbus_message_get_sender(message);
            state.senders.emplace_back(sender ? sender : "");
        }
        // Notified after the lock is released, so a woken wait_for can take it at once.
        state.changed.notify_all();
        // A copy of someone else's call: keep GDBus from answering it.
        g_object_unref(message);
        return nullptr;
    }
    return message; // our own replies, such as BecomeMonitor's
}

// Returns what has arrived even when the deadline passes first, so a caller's comparison shows
// what is missing. The result may also hold more than count entries. Calls recorded before the
// wait began count too.
std::vector<BusMonitor::Seen> BusMonitor::wait_for(std::size_t count, std::chrono::seconds deadline)
{
    std::unique_lock lock(m_state->lock);
    m_state->changed.wait_for(lock, deadline, [&] { return m_state->seen.size() >= count; });
    return m_state->seen;
}

// Returns a copy, as the worker thread may add to the list once the lock is released.
std::vector<BusMonitor::Seen> BusMonitor::seen() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->seen;
}

// These are the senders' unique bus names, one per connection, so equal entries mean that calls
// came over the same connection.
std::vector<std::string> BusMonitor::senders() const
{
    std::lock_guard lock(m_state->lock);
    return m_state->senders;
}

} // namespace zelvani::notification::testing
