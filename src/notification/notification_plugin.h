#pragma once

#include "bridge/command_args.h"
#include "bridge/invoke_types.h"
#include "notification/desktop_bus.h"
#include "notification/notification_record.h"
#include "notification/notify_call.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvani::notification {

// Runs a delivery task. The shell runs it inline, on the calling thread
// (app/application.cpp): a delivery only starts an asynchronous bus call,
// which completes on the main loop. Tests may also keep the task to run it
// when they choose.
using Spawner = std::function<void(std::function<void()>)>;

// A page that listens for one of the plugin's events, and the page channel
// (its callback id) that receives them.
struct PageListener {
    std::string event;
    std::uint32_t channel_id = 0;
    friend bool operator==(const PageListener&, const PageListener&) = default;
};

// The notification plugin, registered under the name "notification". It
// composes each notification on the caller's thread and hands it to a
// delivery task, so no caller ever waits for the bus.
//
// Thread-safe: the listener list and the action-type registry each have a
// lock of their own, held only around in-memory reads and writes, never
// while a delivery task runs. Delivery tasks copy what they need and never
// refer back to the plugin, so they may outlive it.
class NotificationPlugin {
public:
    static constexpr std::string_view plugin_name = "notification";

    NotificationPlugin(NotifierIdentity identity, Spawner spawn, DesktopBus bus);

    // A new record, every field at its default and a random id.
    NotificationRecord create() const;

    // Composes the desktop notification from the record (title, body, icon
    // and sound; the rest is ignored on this desktop), starts its delivery
    // task and returns at once. The plain path never fails; the error is
    // there for the caller to pass on should another path ever report one.
    std::expected<void, std::string> show(const NotificationRecord& record) const;

    // Runs `observer` on the caller's thread after each `show`, once its
    // delivery has started: the window asks for attention with it. One
    // observer; a later one replaces it.
    void when_shown(std::function<void()> observer);

    // The plugin's page commands, by their name after "plugin:notification|",
    // with the call's body. Returns nullopt for a command this desktop has no
    // handler for, which the bridge answers with its "not found" refusal.
    // Otherwise the value to resolve the call with, or the error text to
    // reject it with (argument errors as every command gives them). Never
    // blocks: bus work goes to a delivery task. Any thread.
    std::optional<std::expected<nlohmann::json, std::string>> handle_page_command(std::string_view command,
                                                                                  const bridge::InvokeBody& body);
    // The same for a JSON body.
    std::optional<std::expected<nlohmann::json, std::string>> handle_page_command(std::string_view command,
                                                                                  const nlohmann::json& args)
    {
        return handle_page_command(command, bridge::InvokeBody { args });
    }

    // Snapshots of the plugin's state, for the action path and for tests.
    std::vector<PageListener> listeners() const;
    std::optional<std::vector<nlohmann::json>> actions_of(std::string_view action_type_id) const;

private:
    using Reply = std::expected<nlohmann::json, std::string>;
    struct PageCommand;
    static const PageCommand page_commands[];

    Reply notify_command(const bridge::CommandArgs& args);
    Reply is_permission_granted_command(const bridge::CommandArgs& args);
    Reply request_permission_command(const bridge::CommandArgs& args);
    Reply register_action_types_command(const bridge::CommandArgs& args);
    Reply remove_active_command(const bridge::CommandArgs& args);
    Reply register_listener_command(const bridge::CommandArgs& args);
    Reply remove_listener_command(const bridge::CommandArgs& args);

    const NotifierIdentity m_identity;
    const Spawner m_spawn;
    const DesktopBus m_bus;

    mutable std::mutex m_listeners_lock;
    std::vector<PageListener> m_listeners;

    mutable std::mutex m_shown_lock;
    std::function<void()> m_when_shown;

    mutable std::mutex m_action_types_lock;
    std::map<std::string, std::vector<nlohmann::json>, std::less<>> m_action_types;
};

} // namespace zelvani::notification
