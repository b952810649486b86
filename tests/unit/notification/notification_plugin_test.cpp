#include "notification/notification_plugin.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace zelvani::notification {
namespace {

using Json = nlohmann::json;

} // namespace

void PrintTo(const PageListener& listener, std::ostream* out)
{
    *out << "{" << listener.event << ", " << listener.channel_id << "}";
}

namespace {

// A plugin whose delivery tasks are queued here instead of on a worker pool,
// and whose bus records what it was asked to send.
class PluginTest : public ::testing::Test {
protected:
    void run_tasks()
    {
        auto tasks = std::move(m_tasks);
        m_tasks.clear();
        for (auto& task : tasks)
            task();
    }

    std::vector<std::function<void()>> m_tasks;
    std::vector<NotifyCall> m_sent;
    std::vector<std::vector<std::uint32_t>> m_closed;
    NotificationPlugin m_plugin {
        NotifierIdentity { .executable_name = "zelvani", .product_name = "Zelvani" },
        [this](std::function<void()> task) { m_tasks.push_back(std::move(task)); },
        DesktopBus {
            .notify = [this](const NotifyCall& call) { m_sent.push_back(call); },
            .close = [this](const std::vector<std::uint32_t>& ids) { m_closed.push_back(ids); },
        },
    };
};

TEST_F(PluginTest, CreateDrawsAFreshIdPerRecord)
{
    const NotificationRecord a = m_plugin.create();
    const NotificationRecord b = m_plugin.create();
    EXPECT_NE(a.id, b.id);
    NotificationRecord defaults;
    defaults.id = a.id;
    EXPECT_EQ(a, defaults);
}

TEST_F(PluginTest, ShowHandsTheComposedCallToOneTask)
{
    NotificationRecord record = m_plugin.create();
    record.title = "Goal";
    record.body = "Ajax 2-1";
    ASSERT_TRUE(m_plugin.show(record));

    // Nothing reaches the bus on the caller's thread.
    EXPECT_TRUE(m_sent.empty());
    ASSERT_EQ(m_tasks.size(), 1U);
    run_tasks();
    ASSERT_EQ(m_sent.size(), 1U);
    EXPECT_EQ(m_sent[0], compose_notify_call(record, { "zelvani", "Zelvani" }));
}

TEST_F(PluginTest, EveryShownNotificationIsObserved)
{
    int shown = 0;
    m_plugin.when_shown([&] { ++shown; });
    ASSERT_TRUE(m_plugin.show(m_plugin.create()));
    EXPECT_EQ(shown, 1);
    // The page's own notifications go the same way.
    ASSERT_TRUE(m_plugin.handle_page_command("notify", Json { { "options", { { "title", "t" } } } }));
    EXPECT_EQ(shown, 2);
    // A refused call shows nothing.
    ASSERT_TRUE(m_plugin.handle_page_command("notify", Json { { "options", 5 } }));
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(m_tasks.size(), 2U);
}

TEST(NotificationPlugin, DeliveryFailureStaysInsideTheTask)
{
    std::vector<std::function<void()>> tasks;
    NotificationPlugin plugin {
        NotifierIdentity { "zelvani", "Zelvani" },
        [&](std::function<void()> task) { tasks.push_back(std::move(task)); },
        DesktopBus {
            .notify = [](const NotifyCall&) { throw std::runtime_error("bus gone"); },
            .close = [](const std::vector<std::uint32_t>&) { throw std::runtime_error("bus gone"); },
        },
    };
    ASSERT_TRUE(plugin.show(plugin.create()));
    ASSERT_TRUE(plugin.handle_page_command("remove_active", Json { { "notifications", { { { "id", 1 } } } } }));
    ASSERT_EQ(tasks.size(), 2U);
    for (auto& task : tasks)
        EXPECT_NO_THROW(task());
}

TEST_F(PluginTest, UnhandledCommandsAreLeftToTheBridge)
{
    for (const std::string_view command : { "get_active", "get_pending", "cancel", "list_channels", "create_channel",
                                            "delete_channel", "", "Notify", "notify ", "plugin:notification|notify" }) {
        SCOPED_TRACE(command);
        EXPECT_FALSE(m_plugin.handle_page_command(command, Json::object()).has_value());
    }
}

TEST_F(PluginTest, PermissionIsAlwaysGranted)
{
    struct Case {
        std::string_view command;
        Json want;
    };
    const Case cases[] = {
        { "is_permission_granted", true },
        { "request_permission", "granted" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // They read no arguments, so any body will do.
        for (const bridge::InvokeBody& body :
             { bridge::InvokeBody { Json::object() }, bridge::InvokeBody { bridge::RawBytes { "" } } }) {
            const auto reply = m_plugin.handle_page_command(c.command, body);
            ASSERT_TRUE(reply.has_value());
            ASSERT_TRUE(*reply) << reply->error();
            EXPECT_EQ(**reply, c.want);
        }
    }
    EXPECT_TRUE(m_tasks.empty());
}

TEST_F(PluginTest, NotifyCommandShowsTheRecordUncut)
{
    const std::string long_title(200, 't');
    const Json args = { { "options",
                          { { "title", long_title }, { "body", "b" }, { "sound", "bell" }, { "icon", "i" } } } };
    const auto reply = m_plugin.handle_page_command("notify", args);
    ASSERT_TRUE(reply.has_value());
    ASSERT_TRUE(*reply) << reply->error();
    EXPECT_EQ(**reply, nullptr);

    run_tasks();
    ASSERT_EQ(m_sent.size(), 1U);
    const NotifyCall want {
        .app_name = "zelvani",
        .replaces_id = 0,
        .app_icon = "i",
        .summary = long_title,
        .body = "b",
        .actions = {},
        .hints = { { "sound-name", "bell" } },
        .expire_timeout = -1,
    };
    EXPECT_EQ(m_sent[0], want);
}

TEST_F(PluginTest, NotifyCommandWithoutTitleUsesTheProductName)
{
    ASSERT_TRUE(*m_plugin.handle_page_command("notify", Json { { "options", Json::object() } }));
    run_tasks();
    ASSERT_EQ(m_sent.size(), 1U);
    EXPECT_EQ(m_sent[0].summary, "Zelvani");
    EXPECT_EQ(m_sent[0].body, "");
}

TEST_F(PluginTest, BadArgumentsAreRefusedAndShowNothing)
{
    struct Case {
        std::string_view command;
        Json args;
        std::string want;
    };
    const Case cases[] = {
        { "notify", Json::object(),
          "invalid args `options` for command `notify`: command notify missing required key options" },
        { "notify",
          { { "options", { { "title", 1 } } } },
          "invalid args `options` for command `notify`: invalid type for \"title\": expected a string, got number" },
        { "notify",
          { { "options", "x" } },
          "invalid args `options` for command `notify`: invalid type: expected a notification object, got string" },
        { "remove_active", Json::object(),
          "invalid args `notifications` for command `remove_active`: command remove_active missing required key "
          "notifications" },
        { "remove_active",
          { { "notifications", { { { "id", "1" } } } } },
          "invalid args `notifications` for command `remove_active`: expected a list of objects with a 32-bit integer "
          "\"id\"" },
        { "remove_active",
          { { "notifications", { { { "id", 1 } }, { { "nope", 2 } } } } },
          "invalid args `notifications` for command `remove_active`: expected a list of objects with a 32-bit integer "
          "\"id\"" },
        { "register_listener",
          { { "handler", "__CHANNEL__:1" } },
          "invalid args `event` for command `register_listener`: command register_listener missing required key "
          "event" },
        { "register_listener",
          { { "event", "actionPerformed" }, { "handler", "7" } },
          "invalid channel value `7`, expected a string in the `__CHANNEL__:ID` format" },
        { "register_listener",
          { { "event", "actionPerformed" }, { "handler", "__CHANNEL__:" } },
          "invalid channel value `__CHANNEL__:`, expected a string in the `__CHANNEL__:ID` format" },
        { "register_listener",
          { { "event", "actionPerformed" }, { "handler", "__CHANNEL__:4294967296" } },
          "invalid channel value `__CHANNEL__:4294967296`, expected a string in the `__CHANNEL__:ID` format" },
        { "register_listener",
          { { "event", "actionPerformed" }, { "handler", 5 } },
          "invalid channel value `5`, expected a string in the `__CHANNEL__:ID` format" },
        { "remove_listener",
          { { "event", "actionPerformed" }, { "channelId", -1 } },
          "invalid args `channelId` for command `remove_listener`: invalid type: number `-1`, expected an unsigned "
          "32-bit integer" },
        { "remove_listener",
          { { "event", "actionPerformed" }, { "channelId", 4294967296 } },
          "invalid args `channelId` for command `remove_listener`: invalid type: number `4294967296`, expected an "
          "unsigned 32-bit integer" },
        { "remove_listener",
          { { "event", "actionPerformed" }, { "channelId", "11" } },
          "invalid args `channelId` for command `remove_listener`: invalid type: string `\"11\"`, expected an unsigned "
          "32-bit integer" },
        { "register_action_types",
          { { "types", { { { "id", "reply" } } } } },
          "invalid args `types` for command `register_action_types`: expected a list of action types, each an object "
          "with a string \"id\" and a list of objects \"actions\"" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.dump());
        const auto reply = m_plugin.handle_page_command(c.command, c.args);
        ASSERT_TRUE(reply.has_value());
        ASSERT_FALSE(*reply);
        EXPECT_EQ(reply->error(), c.want);
    }
    // A raw body carries no named arguments.
    const auto raw = m_plugin.handle_page_command("notify", bridge::InvokeBody { bridge::RawBytes { "{}" } });
    ASSERT_TRUE(raw.has_value());
    ASSERT_FALSE(*raw);
    EXPECT_EQ(raw->error(), "command notify expected a value for key options but the IPC call used a bytes payload");
    EXPECT_TRUE(m_tasks.empty());
    EXPECT_TRUE(m_plugin.listeners().empty());
    EXPECT_FALSE(m_plugin.actions_of("reply"));
}

TEST_F(PluginTest, RemoveActiveClosesEveryListedId)
{
    const Json args = { { "notifications", { { { "id", 1 } }, { { "id", -1 } }, { { "id", 2147483647 } } } } };
    ASSERT_TRUE(*m_plugin.handle_page_command("remove_active", args));
    EXPECT_TRUE(m_closed.empty());
    run_tasks();
    const std::vector<std::vector<std::uint32_t>> want { { 1U, 4294967295U, 2147483647U } };
    EXPECT_EQ(m_closed, want);

    // Nothing to close: no task at all.
    ASSERT_TRUE(*m_plugin.handle_page_command("remove_active", Json { { "notifications", Json::array() } }));
    EXPECT_TRUE(m_tasks.empty());
}

TEST_F(PluginTest, ListenersAreAddedAndRemovedByEventAndChannel)
{
    const auto call = [&](std::string_view command, Json args) {
        const auto reply = m_plugin.handle_page_command(command, args);
        ASSERT_TRUE(reply.has_value());
        ASSERT_TRUE(*reply) << reply->error();
        EXPECT_EQ(**reply, nullptr);
    };
    call("register_listener", { { "event", "actionPerformed" }, { "handler", "__CHANNEL__:11" } });
    call("register_listener", { { "event", "actionPerformed" }, { "handler", "__CHANNEL__:12" } });
    call("register_listener", { { "event", "other" }, { "handler", "__CHANNEL__:11" } });
    // Same channel, other event; and an unknown pair: neither removes anything else.
    // As the JSON reader would give it (unsigned) ...
    call("remove_listener", Json::parse(R"({"event": "actionPerformed", "channelId": 11})"));
    // ... and as C++ builds it (signed).
    call("remove_listener", { { "event", "nothing" }, { "channelId", 12 } });

    const std::vector<PageListener> want { { "actionPerformed", 12 }, { "other", 11 } };
    EXPECT_EQ(m_plugin.listeners(), want);
}

TEST_F(PluginTest, ActionTypesAreStoredById)
{
    const Json first = { { "types",
                           { { { "id", "reply" }, { "actions", { { { "id", "send" }, { "title", "Send" } } } } },
                             { { "id", "none" }, { "actions", Json::array() } } } } };
    ASSERT_TRUE(*m_plugin.handle_page_command("register_action_types", first));
    const Json again = { { "types", { { { "id", "reply" }, { "actions", { { { "id", "later" } } } } } } } };
    ASSERT_TRUE(*m_plugin.handle_page_command("register_action_types", again));

    const std::vector<Json> replaced { Json { { "id", "later" } } };
    EXPECT_EQ(m_plugin.actions_of("reply"), replaced);
    EXPECT_EQ(m_plugin.actions_of("none"), std::vector<Json>());
    EXPECT_FALSE(m_plugin.actions_of("missing"));

    // A list with one bad entry stores none of it.
    const Json mixed = { { "types", { { { "id", "new" }, { "actions", Json::array() } }, { { "id", 3 } } } } };
    ASSERT_FALSE(*m_plugin.handle_page_command("register_action_types", mixed));
    EXPECT_FALSE(m_plugin.actions_of("new"));
}

} // namespace
} // namespace zelvani::notification
