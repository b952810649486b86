#pragma once

#include <string_view>

// Every name the shell and the page scripts must agree on. The scripts get
// these through their template values, so C++ and JavaScript cannot drift.
namespace zelvani::bridge::names {

// Global (non-enumerable) object that carries the page side of the protocol.
inline constexpr std::string_view bridge_object = "__ZELVANI_BRIDGE__";
// Global page API object; the remote web app calls the shell through it.
inline constexpr std::string_view page_api_object = "__ZELVANI__";
// Second global name under which the page API script leaves its result.
inline constexpr std::string_view page_api_variable = "__ZELVANI_PAGE_API__";
// Globals the notification and opener API scripts leave their namespaces in.
inline constexpr std::string_view notification_api_variable = "__ZELVANI_NOTIFICATION_API__";
inline constexpr std::string_view opener_api_variable = "__ZELVANI_OPENER_API__";
// Read-only global of the event plugin: how the page API drops a listener.
inline constexpr std::string_view event_plugin_internals = "__ZELVANI_EVENT_PLUGIN_INTERNALS__";
// Attribute that marks an element as a window drag region.
inline constexpr std::string_view drag_region_attribute = "data-zelvani-drag-region";
// Read-only global that is true in every page the shell shows.
inline constexpr std::string_view shell_marker = "__ZELVANI_SHELL__";
// Property of the bridge object holding the frozen pattern record.
inline constexpr std::string_view pattern_property = "__ZELVANI_PATTERN__";

// The custom scheme of the invoke transport and the script message handler;
// both names are fixed by the web engine glue and the page scripts.
inline constexpr std::string_view ipc_scheme = "ipc";
inline constexpr std::string_view ipc_message_handler = "ipc";

inline constexpr std::string_view invoke_key_header = "Zelvani-Invoke-Key";
inline constexpr std::string_view callback_header = "Zelvani-Callback";
inline constexpr std::string_view error_header = "Zelvani-Error";
inline constexpr std::string_view response_status_header = "Zelvani-Response-Status";
inline constexpr std::string_view channel_id_header = "Zelvani-Channel-Id";

// Field of a message-transport message that carries the invoke key.
inline constexpr std::string_view invoke_key_field = "__ZELVANI_INVOKE_KEY__";
// Property name of the method by which page objects choose their wire form.
inline constexpr std::string_view to_ipc_key = "__ZELVANI_TO_IPC_KEY__";

// Reserved plugin name under which large replies are fetched; no real plugin
// may use it.
inline constexpr std::string_view channel_plugin = "__zelvani_channel__";
inline constexpr std::string_view fetch_channel_data_command = "plugin:__zelvani_channel__|fetch";

// Prefix of a channel argument's text, followed by the channel's callback id.
inline constexpr std::string_view channel_argument_prefix = "__CHANNEL__:";

} // namespace zelvani::bridge::names
