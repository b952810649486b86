#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvani::notification {

// One notification as the plugin accepts it. Every field may be absent; the
// comments say what this desktop does with each. Most fields exist so that a
// record in its JSON form is read whole and mistyped fields are refused, even
// though only title, body, icon and sound reach the notification server.
struct NotificationRecord {
    // Carried only in action events; never sent to the server. `create()`
    // draws it at random when the record does not bring one.
    std::int32_t id = 0;
    std::optional<std::string> channel_id;     // ignored
    std::optional<std::string> title;          // the summary; the product name when absent
    std::optional<std::string> body;           // the body; empty when absent
    std::optional<nlohmann::json> schedule;    // ignored: shown at once
    std::optional<std::string> large_body;     // ignored
    std::optional<std::string> summary;        // ignored; not the desktop summary
    std::optional<std::string> action_type_id; // only on the action path
    std::optional<std::string> group;          // ignored
    bool group_summary = false;                // ignored
    std::optional<std::string> sound;          // sent as the hint "sound-name"
    std::vector<std::string> inbox_lines;      // ignored
    std::optional<std::string> icon;           // app_icon; the executable's name when absent
    std::optional<std::string> large_icon;     // ignored
    std::optional<std::string> icon_color;     // ignored
    std::vector<nlohmann::json> attachments;   // ignored
    nlohmann::json::object_t extra;            // ignored
    bool ongoing = false;                      // ignored
    bool auto_cancel = false;                  // ignored
    bool silent = false;                       // ignored

    friend bool operator==(const NotificationRecord&, const NotificationRecord&) = default;
};

} // namespace zelvani::notification
