#pragma once

#include "support/gobject_ptr_glib.h"

#include <gio/gio.h>

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zelvani::notification::testing {

// A child process we started, ended by its pid (SIGTERM, then reaped) when
// the owner goes away.
class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(pid_t pid) : m_pid(pid) {}
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ~ChildProcess() { stop(); }
    void stop();
    // For a child already reaped elsewhere: its pid may belong to another
    // process by now, so it must never be signalled again.
    void forget() { m_pid = -1; }

private:
    pid_t m_pid = -1;
};

// A throw-away message bus of our own: a dbus-daemon in a temporary
// directory with a minimal configuration. It deliberately has no service
// directories, so nothing can be activated on it: "no notification server"
// means none, whatever the machine has installed.
class PrivateSessionBus {
public:
    static std::expected<PrivateSessionBus, std::string> start();
    PrivateSessionBus(PrivateSessionBus&&) noexcept = default;
    ~PrivateSessionBus();

    // The same for the life of the object, across restarts.
    const std::string& address() const { return m_address; }

    // Ends the daemon; its clients see their connections close.
    void stop() { m_daemon.stop(); }
    // Starts a new daemon at the same address (ending the old one first, if
    // it still runs) and returns once it listens.
    std::expected<void, std::string> start_again();

private:
    PrivateSessionBus() = default;
    std::filesystem::path m_directory;
    ChildProcess m_daemon;
    std::string m_address;
};

// One call recorded by the mock notification server.
struct RecordedCall {
    std::string method;
    std::vector<GVariant*> args; // owned
    RecordedCall() = default;
    RecordedCall(RecordedCall&&) noexcept;
    RecordedCall& operator=(RecordedCall&&) = delete;
    ~RecordedCall();
};

// The notification-daemon template of python3-dbusmock on a private bus.
// It answers Notify with increasing ids and records every call, which we read
// back through its mock interface.
class MockNotificationServer {
public:
    // Returns once the server owns its bus name.
    static std::expected<MockNotificationServer, std::string> start(const std::string& bus_address);
    MockNotificationServer(MockNotificationServer&&) noexcept = default;
    ~MockNotificationServer();

    // A server that takes every Notify call and never answers
    // (tests/data/dbus/hung_notification_server.py).
    static std::expected<MockNotificationServer, std::string> start_hung(const std::string& bus_address);

    // Every method call the server has received so far, oldest first
    // (python3-dbusmock's server only).
    std::vector<RecordedCall> calls() const;

    // Ends the server; the bus answers its callers' pending calls with an error.
    void stop() { m_process.stop(); }

private:
    MockNotificationServer() = default;
    static std::expected<MockNotificationServer, std::string> start_command(const std::string& bus_address,
                                                                            std::vector<std::string> command);
    ChildProcess m_process;
    support::GObjectPtr<GDBusConnection> m_observer; // our own connection, for GetCalls
};

// Watches the private bus as a monitor and keeps the member name and wire
// signature of every method call to the notification interface. The mock
// server converts what it receives to its own declared types before it
// records them, so only a monitor shows what we really put on the wire.
class BusMonitor {
public:
    struct Seen {
        std::string member;
        std::string signature;
        friend bool operator==(const Seen&, const Seen&) = default;
    };

    static std::expected<std::unique_ptr<BusMonitor>, std::string> start(const std::string& bus_address);
    ~BusMonitor();

    // Waits until at least `count` calls have been seen or the deadline
    // passes, then returns what was seen.
    std::vector<Seen> wait_for(std::size_t count, std::chrono::seconds deadline = std::chrono::seconds(10));

    // What was seen so far, without waiting, and the unique bus name of the
    // sender of each call.
    std::vector<Seen> seen() const;
    std::vector<std::string> senders() const;

private:
    // Shared with the filter, which GDBus may still run for a moment after
    // it was removed; GDBus drops its share once it is done with it.
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        std::vector<Seen> seen;
        std::vector<std::string> senders;
    };

    BusMonitor() = default;
    static GDBusMessage* on_message(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer state);

    support::GObjectPtr<GDBusConnection> m_connection;
    guint m_filter = 0;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace zelvani::notification::testing
