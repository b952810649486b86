// Delivery against a real notification server (python3-dbusmock's
// notification-daemon template) on a private bus of our own.

#include "notification/desktop_bus_gio.h"
#include "notification/notification_plugin.h"
#include "notification/notify_request.h"
#include "private_session_bus.h"
#include "support/run_on_main_glib.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

namespace zelvani::notification {
namespace {

using testing::BusMonitor;
using testing::MockNotificationServer;
using testing::PrivateSessionBus;
using testing::RecordedCall;

std::optional<std::map<std::string, std::string>> string_hints(GVariant* dictionary)
{
    if (!g_variant_is_of_type(dictionary, G_VARIANT_TYPE("a{sv}")))
        return std::nullopt;
    std::map<std::string, std::string> hints;
    GVariantIter iter;
    g_variant_iter_init(&iter, dictionary);
    const gchar* key = nullptr;
    GVariant* value = nullptr;
    while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
        g_autoptr(GVariant) owned = value;
        if (!g_variant_is_of_type(owned, G_VARIANT_TYPE_STRING))
            return std::nullopt;
        hints.emplace(key, g_variant_get_string(owned, nullptr));
    }
    return hints;
}

// The recorded Notify call read back into our own type, so a whole call is
// compared at once; nullopt when any argument has the wrong D-Bus type.
std::optional<NotifyCall> as_notify_call(const RecordedCall& recorded)
{
    if (recorded.method != "Notify" || recorded.args.size() != 8)
        return std::nullopt;
    const auto& a = recorded.args;
    const auto is = [](GVariant* v, const char* type) { return g_variant_is_of_type(v, G_VARIANT_TYPE(type)); };
    if (!is(a[0], "s") || !is(a[1], "u") || !is(a[2], "s") || !is(a[3], "s") || !is(a[4], "s") || !is(a[5], "as")
        || !is(a[7], "i"))
        return std::nullopt;
    auto hints = string_hints(a[6]);
    if (!hints)
        return std::nullopt;

    NotifyCall call;
    call.app_name = g_variant_get_string(a[0], nullptr);
    call.replaces_id = g_variant_get_uint32(a[1]);
    call.app_icon = g_variant_get_string(a[2], nullptr);
    call.summary = g_variant_get_string(a[3], nullptr);
    call.body = g_variant_get_string(a[4], nullptr);
    g_autofree const gchar** actions = g_variant_get_strv(a[5], nullptr);
    for (const gchar** action = actions; *action; ++action)
        call.actions.emplace_back(*action);
    call.hints = std::move(*hints);
    call.expire_timeout = g_variant_get_int32(a[7]);
    return call;
}

std::vector<NotifyCall> notify_calls(const MockNotificationServer& server)
{
    std::vector<NotifyCall> calls;
    for (const auto& recorded : server.calls()) {
        if (recorded.method != "Notify")
            continue;
        auto call = as_notify_call(recorded);
        EXPECT_TRUE(call) << "a Notify call with arguments of the wrong types";
        if (call)
            calls.push_back(std::move(*call));
    }
    return calls;
}

// Sets one environment variable for the life of a test and restores it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

NotifyCall plain_call(std::string summary, std::string body)
{
    return NotifyCall { .app_name = "zelvani",
                        .replaces_id = 0,
                        .app_icon = "zelvani",
                        .summary = std::move(summary),
                        .body = std::move(body),
                        .actions = {},
                        .hints = {},
                        .expire_timeout = -1 };
}

// The shell's deliveries complete on the main context of the thread that
// started them: run it until `done` holds, or give up after a deadline.
template <typename Condition>
bool run_main_context_until(Condition done, std::chrono::seconds deadline = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        while (g_main_context_iteration(nullptr, FALSE)) {}
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// What a delivery's `on_call_ended` reported: how many calls gave their place
// back, and how many were still in flight after the latest.
struct EndedCalls {
    std::size_t count = 0;
    std::size_t in_flight = 0;
};

// Shares the record with the delivery, whose last reply may come after the
// test has ended.
CallEnded record_into(const std::shared_ptr<EndedCalls>& ended)
{
    return [ended](std::size_t left) {
        ++ended->count;
        ended->in_flight = left;
    };
}

// A private bus with no notification server on it.
class EmptyBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's thread runs the main loop here, as the shell's does.
        support::mark_main_thread();
        auto bus = PrivateSessionBus::start();
        ASSERT_TRUE(bus) << bus.error();
        m_bus.emplace(std::move(*bus));
    }

    // A plugin that runs its tasks inline and delivers through the shell's
    // own session bus, which the test points at the private bus.
    NotificationPlugin session_plugin()
    {
        return NotificationPlugin { NotifierIdentity { "zelvani", "Zelvani" },
                                    [](std::function<void()> task) { task(); }, session_desktop_bus() };
    }

    std::optional<PrivateSessionBus> m_bus;
};

class NotificationServerTest : public EmptyBusTest {
protected:
    void SetUp() override
    {
        EmptyBusTest::SetUp();
        if (HasFatalFailure())
            return;
        auto server = MockNotificationServer::start(m_bus->address());
        ASSERT_TRUE(server) << server.error();
        m_server.emplace(std::move(*server));
    }

    std::optional<MockNotificationServer> m_server;
};

TEST_F(NotificationServerTest, NotifyArrivesWithExactArguments)
{
    auto monitor = BusMonitor::start(m_bus->address());
    ASSERT_TRUE(monitor) << monitor.error();
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
    const DesktopBus bus = session_desktop_bus();

    NotifyCall with_sound = plain_call("Goal", "Ajax 2-1");
    with_sound.hints = { { "sound-name", "message-new-instant" } };
    NotifyCall other_icon = plain_call("t", "b");
    other_icon.app_icon = "dialog-information";
    NotifyCall renamed = plain_call("t", "b");
    renamed.app_name = renamed.app_icon = "renamed copy";

    const std::vector<NotifyCall> sent = {
        plain_call("Goal", "Ajax 2-1"),
        plain_call("", ""),
        plain_call("Caf\xC3\xA9 \xE2\x9A\xBD \xF0\x9F\x98\x80", "e\xCC\x81"),
        plain_call("<b>markup</b> & \"quotes\"", "<i>kept</i>"),
        with_sound,
        other_icon,
        renamed,
    };
    for (const auto& call : sent)
        bus.notify(call);
    ASSERT_TRUE(run_main_context_until([&] { return m_server->calls().size() == sent.size(); }));
    EXPECT_EQ(notify_calls(*m_server), sent);

    // Exactly the types of the Notify method on the wire: a server that
    // checks them (most do) would refuse anything else.
    const std::vector<BusMonitor::Seen> want(sent.size(), { "Notify", "susssasa{sv}i" });
    EXPECT_EQ((*monitor)->wait_for(sent.size()), want);
}

TEST_F(NotificationServerTest, NotifyRequestFromTheSessionBusEnvironment)
{
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
    NotificationPlugin plugin = session_plugin();

    const std::string title(81, 't');
    const std::string body(161, 'b');
    ASSERT_TRUE(plugin.show(notify_request_record(plugin.create(), title, body)));

    ASSERT_TRUE(run_main_context_until([&] { return !m_server->calls().empty(); }));
    EXPECT_EQ(notify_calls(*m_server),
              std::vector<NotifyCall> { plain_call(std::string(80, 't'), std::string(160, 'b')) });
}

// Both go over the one connection, in order, each as a new notification.
TEST_F(NotificationServerTest, TwoDeliveriesAreTwoNewNotifications)
{
    auto monitor = BusMonitor::start(m_bus->address());
    ASSERT_TRUE(monitor) << monitor.error();
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
    NotificationPlugin plugin = session_plugin();
    ASSERT_TRUE(plugin.show(notify_request_record(plugin.create(), "first", "")));
    ASSERT_TRUE(plugin.show(notify_request_record(plugin.create(), "second", "")));
    ASSERT_TRUE(run_main_context_until([&] { return m_server->calls().size() == 2; }));
    ASSERT_TRUE(plugin.show(notify_request_record(plugin.create(), "third", "")));
    ASSERT_TRUE(run_main_context_until([&] { return m_server->calls().size() == 3; }));

    const auto senders = (*monitor)->senders();
    ASSERT_EQ(senders.size(), 3U);
    EXPECT_EQ(senders[0], senders[1]);
    EXPECT_EQ(senders[0], senders[2]) << "a later delivery reuses the connection";
    EXPECT_EQ(notify_calls(*m_server),
              (std::vector<NotifyCall> { plain_call("first", ""), plain_call("second", ""), plain_call("third", "") }));
}

TEST_F(NotificationServerTest, TextsThatAreNoDBusStringsFailWithoutACall)
{
    struct Case {
        std::string name;
        NotifyCall call;
    };
    NotifyCall nul_hint = plain_call("t", "b");
    nul_hint.hints = { { "sound-name", std::string("a\0b", 3) } };
    NotifyCall nul_icon = plain_call("t", "b");
    nul_icon.app_icon = std::string("i\0", 2);
    const Case cases[] = {
        { "U+0000 in the title", plain_call(std::string("ti\0tle", 6), "b") },
        { "U+0000 in the body", plain_call("t", std::string("\0", 1)) },
        { "U+0000 in a hint", nul_hint },
        { "U+0000 in the icon", nul_icon },
        { "invalid UTF-8 in the body", plain_call("t", "\xC3(") },
    };
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
    const DesktopBus bus = session_desktop_bus();
    // One connection keeps the order: the call after them all is the first
    // the server sees.
    for (const auto& c : cases)
        bus.notify(c.call);
    bus.notify(plain_call("after", ""));
    ASSERT_TRUE(run_main_context_until([&] { return !m_server->calls().empty(); }));
    EXPECT_EQ(notify_calls(*m_server), std::vector<NotifyCall> { plain_call("after", "") });

    // Through the plugin the failure stays inside delivery too.
    NotificationPlugin plugin = session_plugin();
    EXPECT_TRUE(plugin.show(notify_request_record(plugin.create(), std::string("a\0b", 3), "body")));
    EXPECT_TRUE(plugin.show(notify_request_record(plugin.create(), "after the plugin's", "")));
    ASSERT_TRUE(run_main_context_until([&] { return m_server->calls().size() == 2; }));
    EXPECT_EQ(notify_calls(*m_server),
              (std::vector<NotifyCall> { plain_call("after", ""), plain_call("after the plugin's", "") }));
}

TEST_F(NotificationServerTest, RemoveActiveClosesEachNotification)
{
    auto monitor = BusMonitor::start(m_bus->address());
    ASSERT_TRUE(monitor) << monitor.error();
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
    NotificationPlugin plugin = session_plugin();
    const auto reply = plugin.handle_page_command(
        "remove_active", nlohmann::json { { "notifications", { { { "id", 3 } }, { { "id", 7 } } } } });
    ASSERT_TRUE(reply.has_value());
    ASSERT_TRUE(*reply) << reply->error();
    ASSERT_TRUE(run_main_context_until([&] { return m_server->calls().size() == 2; }));

    // The mock converts what it receives to its own declared types before
    // recording (it declares the id as int32), so the values come from its
    // record and the wire type from the monitor.
    std::vector<std::int64_t> closed;
    for (const auto& call : m_server->calls()) {
        ASSERT_EQ(call.method, "CloseNotification");
        ASSERT_EQ(call.args.size(), 1U);
        closed.push_back(g_variant_is_of_type(call.args[0], G_VARIANT_TYPE_UINT32)
                             ? std::int64_t { g_variant_get_uint32(call.args[0]) }
                             : std::int64_t { g_variant_get_int32(call.args[0]) });
    }
    EXPECT_EQ(closed, (std::vector<std::int64_t> { 3, 7 }));
    const std::vector<BusMonitor::Seen> want(2, { "CloseNotification", "u" });
    EXPECT_EQ((*monitor)->wait_for(2), want);
}

// A server that never answers holds at most the ceiling of calls; the rest
// are dropped, not queued, and a place frees up when a call ends.
TEST_F(EmptyBusTest, HungServerHoldsNoMoreThanTheCeiling)
{
    auto monitor = BusMonitor::start(m_bus->address());
    ASSERT_TRUE(monitor) << monitor.error();
    auto hung = MockNotificationServer::start_hung(m_bus->address());
    ASSERT_TRUE(hung) << hung.error();
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
    NotificationPlugin plugin { NotifierIdentity { "zelvani", "Zelvani" }, [](std::function<void()> task) { task(); },
                                session_desktop_bus(2) };
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(plugin.show(notify_request_record(plugin.create(), "held " + std::to_string(i), "")));
    ASSERT_TRUE(run_main_context_until([&] { return (*monitor)->seen().size() == 2; }));

    // The bus answers the two held calls with an error once their server
    // is gone; a working server then gets the next call, and it is the first
    // it sees: the three beyond the ceiling were never queued.
    hung->stop();
    auto server = MockNotificationServer::start(m_bus->address());
    ASSERT_TRUE(server) << server.error();
    bool sent = false;
    ASSERT_TRUE(run_main_context_until([&] {
        // Until the held calls have ended, this one is dropped too.
        if (!sent || server->calls().empty()) {
            plugin.show(notify_request_record(plugin.create(), "after", ""));
            sent = true;
        }
        return !server->calls().empty();
    }));
    const auto calls = notify_calls(*server);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], plain_call("after", ""));
    // On the wire: the two held calls and what the working server got.
    EXPECT_TRUE(run_main_context_until([&] { return (*monitor)->seen().size() == 2 + server->calls().size(); }))
        << (*monitor)->seen().size() << " calls on the wire";
}

// Each delivery finds the bus afresh: a new address gets a new connection.
TEST_F(NotificationServerTest, NewBusAddressGetsANewConnection)
{
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
    NotificationPlugin plugin = session_plugin();
    ASSERT_TRUE(plugin.show(notify_request_record(plugin.create(), "first bus", "")));
    ASSERT_TRUE(run_main_context_until([&] { return !m_server->calls().empty(); }));

    auto other_bus = PrivateSessionBus::start();
    ASSERT_TRUE(other_bus) << other_bus.error();
    auto other_server = MockNotificationServer::start(other_bus->address());
    ASSERT_TRUE(other_server) << other_server.error();
    ScopedEnvironment other_address("DBUS_SESSION_BUS_ADDRESS", other_bus->address());
    ASSERT_TRUE(plugin.show(notify_request_record(plugin.create(), "second bus", "")));
    ASSERT_TRUE(run_main_context_until([&] { return !other_server->calls().empty(); }));
    EXPECT_EQ(notify_calls(*other_server), std::vector<NotifyCall> { plain_call("second bus", "") });
    EXPECT_EQ(notify_calls(*m_server), std::vector<NotifyCall> { plain_call("first bus", "") });
}

// Every way a delivery can fail gives its place among the calls in flight
// back: one place lost per failure would silence notifications for good
// after as many failures as there are places.
TEST_F(EmptyBusTest, FailedDeliveriesGiveTheirPlacesBack)
{
    struct Case {
        const char* name;
        std::string address;
    };
    const Case cases[] = {
        { "no notification server on the bus", m_bus->address() },
        { "no bus at the address", "unix:path=/nonexistent/zelvani-test/bus" },
        { "not a D-Bus address", "not a D-Bus address" },
    };
    auto ended = std::make_shared<EndedCalls>();
    NotificationPlugin plugin { NotifierIdentity { "zelvani", "Zelvani" }, [](std::function<void()> task) { task(); },
                                session_desktop_bus(max_calls_in_flight, record_into(ended)) };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", c.address);
        for (std::size_t round = 0; round < max_calls_in_flight + 8; ++round) {
            SCOPED_TRACE(round);
            const std::size_t before = ended->count;
            ASSERT_TRUE(plugin.show(notify_request_record(plugin.create(), "t", "b")));
            const auto closed = plugin.handle_page_command("remove_active",
                                                           nlohmann::json { { "notifications", { { { "id", 1 } } } } });
            ASSERT_TRUE(closed.has_value());
            ASSERT_TRUE(*closed) << closed->error();
            ASSERT_TRUE(run_main_context_until([&] { return ended->count == before + 2; }));
            EXPECT_EQ(ended->in_flight, 0U);
        }
    }

    auto server = MockNotificationServer::start(m_bus->address());
    ASSERT_TRUE(server) << server.error();
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
    ASSERT_TRUE(plugin.show(notify_request_record(plugin.create(), "after the failures", "")));
    ASSERT_TRUE(run_main_context_until([&] { return !server->calls().empty(); }));
    EXPECT_EQ(notify_calls(*server), std::vector<NotifyCall> { plain_call("after the failures", "") });
}

// A session bus that goes away and comes back at the same address (a
// restarted user session) gets a new connection on the next delivery.
TEST_F(NotificationServerTest, ReconnectsToABusStartedAgainAtTheSameAddress)
{
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", m_bus->address());
    auto ended = std::make_shared<EndedCalls>();
    NotificationPlugin plugin { NotifierIdentity { "zelvani", "Zelvani" }, [](std::function<void()> task) { task(); },
                                session_desktop_bus(max_calls_in_flight, record_into(ended)) };
    ASSERT_TRUE(plugin.show(notify_request_record(plugin.create(), "first daemon", "")));
    // Answered: the server has it and its reply has given the place back.
    ASSERT_TRUE(run_main_context_until([&] { return ended->count == 1; }));
    EXPECT_EQ(notify_calls(*m_server), std::vector<NotifyCall> { plain_call("first daemon", "") });

    m_server.reset();
    m_bus->stop();
    // A delivery while the bus is away is lost. Waiting for it to end also
    // waits until the kept connection is known to be closed, which otherwise
    // happens on GDBus's own thread at a moment the test cannot see, and
    // until the attempt to connect it may have started has failed.
    ASSERT_TRUE(plugin.show(notify_request_record(plugin.create(), "no daemon", "")));
    ASSERT_TRUE(run_main_context_until([&] { return ended->count == 2; }));

    const auto restarted = m_bus->start_again();
    ASSERT_TRUE(restarted) << restarted.error();
    auto server = MockNotificationServer::start(m_bus->address());
    ASSERT_TRUE(server) << server.error();
    m_server.emplace(std::move(*server));
    ASSERT_TRUE(plugin.show(notify_request_record(plugin.create(), "second daemon", "")));
    ASSERT_TRUE(run_main_context_until([&] { return !m_server->calls().empty(); }));
    EXPECT_EQ(notify_calls(*m_server), std::vector<NotifyCall> { plain_call("second daemon", "") });
}

} // namespace
} // namespace zelvani::notification
