#include "notification/notification_plugin.h"

#include "notification/record_json.h"
#include "support/os_random.h"

#include <algorithm>
#include <limits>

namespace zelvani::notification {

namespace {

using Json = nlohmann::json;

// The record id only travels in action events, so a failing random source
// is not worth refusing a notification for; the id is then 0.
std::int32_t random_record_id()
{
    const std::uint64_t bits = support::random_u64().value_or(0);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

bool is_int32(const Json& value)
{
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    if (!value.is_number_integer())
        return false;
    const auto n = value.get<std::int64_t>();
    return n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

struct NotificationPlugin::PageCommand {
    std::string_view name;
    Reply (NotificationPlugin::*run)(const bridge::CommandArgs& args);
};

// The page commands this desktop handles. Anything else ("get_active",
// "cancel", the channel commands, ...) is deliberately absent.
const NotificationPlugin::PageCommand NotificationPlugin::page_commands[] = {
    { "notify", &NotificationPlugin::notify_command },
    { "is_permission_granted", &NotificationPlugin::is_permission_granted_command },
    { "request_permission", &NotificationPlugin::request_permission_command },
    { "register_action_types", &NotificationPlugin::register_action_types_command },
    { "remove_active", &NotificationPlugin::remove_active_command },
    { "register_listener", &NotificationPlugin::register_listener_command },
    { "remove_listener", &NotificationPlugin::remove_listener_command },
};

NotificationPlugin::NotificationPlugin(NotifierIdentity identity, Spawner spawn, DesktopBus bus)
    : m_identity(std::move(identity)),
      m_spawn(std::move(spawn)),
      m_bus(std::move(bus))
{
}

NotificationRecord NotificationPlugin::create() const
{
    NotificationRecord record;
    record.id = random_record_id();
    return record;
}

std::expected<void, std::string> NotificationPlugin::show(const NotificationRecord& record) const
{
    // The action path (actions plus listening for ActionInvoked) is only
    // taken while a page listens for "actionPerformed", which no page of
    // this application may do; it is not built, so every record takes the
    // plain path.
    m_spawn([call = compose_notify_call(record, m_identity), notify = m_bus.notify] {
        try {
            notify(call);
        } catch (...) {
            // Delivery is best effort and silent: whoever runs the task,
            // a failure reaches no caller.
        }
    });
    std::function<void()> observer;
    {
        std::lock_guard lock(m_shown_lock);
        observer = m_when_shown;
    }
    if (observer)
        observer();
    return {};
}

void NotificationPlugin::when_shown(std::function<void()> observer)
{
    std::lock_guard lock(m_shown_lock);
    m_when_shown = std::move(observer);
}

std::optional<std::expected<Json, std::string>> NotificationPlugin::handle_page_command(std::string_view command,
                                                                                        const bridge::InvokeBody& body)
{
    for (const auto& entry : page_commands) {
        if (entry.name == command)
            return (this->*entry.run)(bridge::CommandArgs(command, body));
    }
    return std::nullopt;
}

std::vector<PageListener> NotificationPlugin::listeners() const
{
    std::lock_guard lock(m_listeners_lock);
    return m_listeners;
}

std::optional<std::vector<Json>> NotificationPlugin::actions_of(std::string_view action_type_id) const
{
    std::lock_guard lock(m_action_types_lock);
    auto it = m_action_types.find(action_type_id);
    if (it == m_action_types.end())
        return std::nullopt;
    return it->second;
}

NotificationPlugin::Reply NotificationPlugin::notify_command(const bridge::CommandArgs& args)
{
    // Unlike the application command `notify`, no foreground rule and no
    // cutting: the page gets exactly the record it asked for.
    auto options = args.value("options");
    if (!options)
        return std::unexpected(options.error());
    auto record = record_from_json(*options, random_record_id());
    if (!record)
        return std::unexpected(bridge::invalid_args("notify", "options", record.error()));
    if (auto shown = show(*record); !shown)
        return std::unexpected(shown.error());
    return Json(nullptr);
}

NotificationPlugin::Reply NotificationPlugin::is_permission_granted_command(const bridge::CommandArgs&)
{
    // This desktop has no per-application notification permission to ask.
    return Json(true);
}

NotificationPlugin::Reply NotificationPlugin::request_permission_command(const bridge::CommandArgs&)
{
    return Json("granted");
}

NotificationPlugin::Reply NotificationPlugin::register_action_types_command(const bridge::CommandArgs& args)
{
    auto types = args.value("types");
    if (!types)
        return std::unexpected(types.error());
    const auto shape_error = [] {
        return std::unexpected(
            bridge::invalid_args("register_action_types", "types",
                                 "expected a list of action types, each an object with a string \"id\" "
                                 "and a list of objects \"actions\""));
    };
    if (!types->is_array())
        return shape_error();

    // Check every entry before storing any, so a bad list changes nothing.
    std::vector<std::pair<std::string, std::vector<Json>>> parsed;
    for (const Json& type : *types) {
        if (!type.is_object() || !type.contains("id") || !type["id"].is_string() || !type.contains("actions")
            || !type["actions"].is_array())
            return shape_error();
        const Json& actions = type["actions"];
        if (!std::ranges::all_of(actions, [](const Json& a) { return a.is_object(); }))
            return shape_error();
        parsed.emplace_back(type["id"].get<std::string>(), actions.get<std::vector<Json>>());
    }

    std::lock_guard lock(m_action_types_lock);
    for (auto& [id, actions] : parsed)
        m_action_types.insert_or_assign(std::move(id), std::move(actions));
    return Json(nullptr);
}

NotificationPlugin::Reply NotificationPlugin::remove_active_command(const bridge::CommandArgs& args)
{
    auto notifications = args.value("notifications");
    if (!notifications)
        return std::unexpected(notifications.error());
    const auto shape_error = [] {
        return std::unexpected(bridge::invalid_args("remove_active", "notifications",
                                                    "expected a list of objects with a 32-bit integer \"id\""));
    };
    if (!notifications->is_array())
        return shape_error();

    std::vector<std::uint32_t> ids;
    for (const Json& entry : *notifications) {
        if (!entry.is_object() || !entry.contains("id") || !is_int32(entry["id"]))
            return shape_error();
        // Record ids are signed; the server's are unsigned. The bits go as
        // they are.
        ids.push_back(static_cast<std::uint32_t>(static_cast<std::int32_t>(entry["id"].get<std::int64_t>())));
    }
    if (!ids.empty()) {
        m_spawn([ids = std::move(ids), close = m_bus.close] {
            try {
                close(ids);
            } catch (...) {
                // Best effort and silent, as delivery is.
            }
        });
    }
    return Json(nullptr);
}

NotificationPlugin::Reply NotificationPlugin::register_listener_command(const bridge::CommandArgs& args)
{
    auto event = args.string("event");
    if (!event)
        return std::unexpected(event.error());
    auto channel = args.channel("handler");
    if (!channel)
        return std::unexpected(channel.error());

    std::lock_guard lock(m_listeners_lock);
    m_listeners.push_back(PageListener { std::move(*event), *channel });
    return Json(nullptr);
}

NotificationPlugin::Reply NotificationPlugin::remove_listener_command(const bridge::CommandArgs& args)
{
    auto event = args.string("event");
    if (!event)
        return std::unexpected(event.error());
    auto channel_id = args.u32("channelId");
    if (!channel_id)
        return std::unexpected(channel_id.error());

    std::lock_guard lock(m_listeners_lock);
    std::erase(m_listeners, PageListener { *event, *channel_id });
    return Json(nullptr);
}

} // namespace zelvani::notification
