/*
 * Builds the permission manifests of the application's own commands and of the built-in plugins.
 * The constant tables list command names, and builtin_manifests turns each command_manifests row
 * into a plugin manifest with a default set. It then adds the opener's URL scope and a "core"
 * manifest whose default set only names other default sets. Adding a command means editing its
 * table, and also the matching defaults table where the two differ.
 */
#include "config/builtin_manifests.h"

#include <array>

namespace zelvani::config {

namespace {

using Commands = std::span<const std::string_view>;

// These belong to the application manifest, not to a plugin, and builtin_manifests gives them no
// default set. The built-in capabilities grant them one by one, for example "allow-notify" for
// notify, so a rename here needs the same change there.
constexpr auto application_commands = std::to_array<std::string_view>({
    "connect",
    "enable_notifications",
    "notify",
    "print_page",
});

constexpr auto app_commands = std::to_array<std::string_view>({
    "version",
    "name",
    "framework_version",
    "identifier",
    "app_show",
    "app_hide",
    "fetch_data_store_identifiers",
    "remove_data_store",
    "default_window_icon",
    "set_app_theme",
    "set_dock_visibility",
    "bundle_type",
    "register_listener",
    "remove_listener",
    "supports_multiple_windows",
});
// Eight of the fifteen app commands. Showing or hiding the app, the data store commands, the
// default icon, the theme and the dock visibility are left out and need a grant of their own.
constexpr auto app_defaults = std::to_array<std::string_view>({
    "version",
    "name",
    "framework_version",
    "identifier",
    "bundle_type",
    "register_listener",
    "remove_listener",
    "supports_multiple_windows",
});

// This array serves as both the commands and the defaults of core:event, so a command added here
// is granted by default at once. The image, menu, path, resources, tray and notification tables
// work the same way.
constexpr auto event_commands = std::to_array<std::string_view>({ "listen", "unlisten", "emit", "emit_to" });

constexpr auto image_commands = std::to_array<std::string_view>({ "new", "from_bytes", "from_path", "rgba", "size" });

constexpr auto menu_commands = std::to_array<std::string_view>({
    "new",
    "append",
    "prepend",
    "insert",
    "remove",
    "remove_at",
    "items",
    "get",
    "popup",
    "create_default",
    "set_as_app_menu",
    "set_as_window_menu",
    "text",
    "set_text",
    "is_enabled",
    "set_enabled",
    "set_accelerator",
    "set_as_windows_menu_for_nsapp",
    "set_as_help_menu_for_nsapp",
    "is_checked",
    "set_checked",
    "set_icon",
});

constexpr auto path_commands = std::to_array<std::string_view>({
    "resolve_directory",
    "resolve",
    "normalize",
    "join",
    "dirname",
    "extname",
    "basename",
    "is_absolute",
});

constexpr auto resources_commands = std::to_array<std::string_view>({ "close" });

constexpr auto tray_commands = std::to_array<std::string_view>({
    "new",
    "get_by_id",
    "remove_by_id",
    "set_icon",
    "set_menu",
    "set_tooltip",
    "set_title",
    "set_visible",
    "set_temp_dir_path",
    "set_icon_as_template",
    "set_show_menu_on_left_click",
});

constexpr auto webview_commands = std::to_array<std::string_view>({
    "get_all_webviews",
    "create_webview",
    "create_webview_window",
    "webview_position",
    "webview_size",
    "print",
    "webview_close",
    "set_webview_size",
    "set_webview_position",
    "set_webview_focus",
    "set_webview_zoom",
    "webview_hide",
    "webview_show",
    "reparent",
    "set_webview_background_color",
    "clear_all_browsing_data",
    "internal_toggle_devtools",
    "set_webview_auto_resize",
});
// Covers reading the list, position and size of webviews, and the devtools toggle. Commands that
// create, close, move or print a webview are outside the default set.
constexpr auto webview_defaults = std::to_array<std::string_view>({
    "get_all_webviews",
    "webview_position",
    "webview_size",
    "internal_toggle_devtools",
});

// The queries of window state, plus the double-click toggle the drag-region
// script calls, are harmless enough to sit in the default set.
constexpr auto window_defaults = std::to_array<std::string_view>({
    "get_all_windows",    "scale_factor",
    "inner_position",     "outer_position",
    "inner_size",         "outer_size",
    "is_fullscreen",      "is_minimized",
    "is_maximized",       "is_focused",
    "is_decorated",       "is_resizable",
    "is_maximizable",     "is_minimizable",
    "is_closable",        "is_visible",
    "is_enabled",         "title",
    "current_monitor",    "primary_monitor",
    "monitor_from_point", "available_monitors",
    "cursor_position",    "theme",
    "is_always_on_top",   "internal_toggle_maximize",
});
// Contains every name in window_defaults; the two lists are kept in step by hand. A command added
// only here gets its permissions but stays outside the default set. For example, toggle_maximize
// needs its own grant, while internal_toggle_maximize is a default.
constexpr auto window_commands = std::to_array<std::string_view>({
    "create",
    "get_all_windows",
    "scale_factor",
    "inner_position",
    "outer_position",
    "inner_size",
    "outer_size",
    "is_fullscreen",
    "is_minimized",
    "is_maximized",
    "is_focused",
    "is_decorated",
    "is_resizable",
    "is_maximizable",
    "is_minimizable",
    "is_closable",
    "is_visible",
    "is_enabled",
    "title",
    "current_monitor",
    "primary_monitor",
    "monitor_from_point",
    "available_monitors",
    "cursor_position",
    "theme",
    "is_always_on_top",
    "center",
    "request_user_attention",
    "set_enabled",
    "set_resizable",
    "set_maximizable",
    "set_minimizable",
    "set_closable",
    "set_title",
    "maximize",
    "unmaximize",
    "minimize",
    "unminimize",
    "show",
    "hide",
    "close",
    "destroy",
    "set_decorations",
    "set_shadow",
    "set_effects",
    "set_always_on_top",
    "set_always_on_bottom",
    "set_visible_on_all_workspaces",
    "set_content_protected",
    "set_size",
    "set_min_size",
    "set_max_size",
    "set_size_constraints",
    "set_position",
    "set_fullscreen",
    "set_focus",
    "set_focusable",
    "set_skip_taskbar",
    "set_cursor_grab",
    "set_cursor_visible",
    "set_cursor_icon",
    "set_cursor_position",
    "set_ignore_cursor_events",
    "start_dragging",
    "start_resize_dragging",
    "set_progress_bar",
    "set_badge_count",
    "set_overlay_icon",
    "set_badge_label",
    "set_icon",
    "set_title_bar_style",
    "set_theme",
    "toggle_maximize",
    "internal_toggle_maximize",
    "set_background_color",
    "set_simple_fullscreen",
});

// The notify here is a different command from the application's notify. Each has its permission in
// its own manifest, so granting one does not grant the other.
constexpr auto notification_commands = std::to_array<std::string_view>({
    "notify",
    "request_permission",
    "is_permission_granted",
    "register_action_types",
    "register_listener",
    "remove_listener",
    "cancel",
    "cancel_all",
    "get_pending",
    "remove_active",
    "get_active",
    "check_permissions",
    "show",
    "batch",
    "list_channels",
    "delete_channel",
    "create_channel",
});

constexpr auto opener_commands = std::to_array<std::string_view>({ "open_url", "open_path", "reveal_item_in_dir" });
// open_path is left out, so opening a local path needs an explicit grant.
constexpr auto opener_default_commands = std::to_array<std::string_view>({ "open_url", "reveal_item_in_dir" });
// Names a permission that stands for a URL scope, not for a command. builtin_manifests creates it,
// as it cannot come from a command list.
constexpr std::string_view opener_default_urls = "allow-default-urls";
constexpr auto opener_default_url_patterns = std::to_array<std::string_view>(
    { "mailto:*", "tel:*", "http://*", "https://*" });

// A plugin whose manifest is generated from its command list; its default set
// holds the allow permissions of `defaults`.
struct CommandManifest {
    // The key in the plugin map, and also the prefix in references to the plugin's sets:
    // "core:app" is what "core:app:default" refers to.
    std::string_view key;
    // A view, not a copy. The tables it points to are namespace-scope constants, so it stays valid
    // for the whole run.
    Commands commands;
    // Should hold only names that are also in `commands`; nothing in this table or in
    // builtin_manifests compares the two.
    Commands defaults;
};

// A new row is enough to register a plugin. If its default set is to be part of the "core"
// default, its name must also go into core_default_sets, as for the nine "core:" rows.
// notification and opener are not in that list, so granting the "core" default does not bring in
// theirs.
constexpr auto command_manifests = std::to_array<CommandManifest>({
    { "core:app", app_commands, app_defaults },
    { "core:event", event_commands, event_commands },
    { "core:image", image_commands, image_commands },
    { "core:menu", menu_commands, menu_commands },
    { "core:path", path_commands, path_commands },
    { "core:resources", resources_commands, resources_commands },
    { "core:tray", tray_commands, tray_commands },
    { "core:webview", webview_commands, webview_defaults },
    { "core:window", window_commands, window_defaults },
    { "notification", notification_commands, notification_commands },
    { "opener", opener_commands, opener_default_commands },
});

// "core" has no permissions of its own; its default set gathers the default
// sets of the built-in plugins.
constexpr auto core_default_sets = std::to_array<std::string_view>({
    "core:path:default",
    "core:event:default",
    "core:window:default",
    "core:webview:default",
    "core:app:default",
    "core:image:default",
    "core:resources:default",
    "core:menu:default",
    "core:tray:default",
});

} // namespace

// Builds a new set of manifests on each call. The order matters: the opener step changes an entry
// that the loop has to have created already.
Manifests builtin_manifests()
{
    Manifests manifests;
    manifests.application = manifest_for_commands(application_commands);

    for (const CommandManifest& table : command_manifests) {
        Manifest manifest = manifest_for_commands(table.commands);
        // Assigned for each row, so every plugin from the table has a default set by the end of
        // the loop. The opener step below relies on that.
        manifest.default_set = allow_set(table.defaults);
        manifests.plugins.emplace(table.key, std::move(manifest));
    }

    // at() throws if the table has no "opener" row, where operator[] on a map would quietly create
    // an empty manifest.
    Manifest& opener = manifests.plugins.at("opener");
    // operator[] creates this permission, since it is not derived from a command. Only its scope
    // is filled in here.
    Permission& default_urls = opener.permissions[std::string(opener_default_urls)];
    for (const std::string_view pattern : opener_default_url_patterns)
        default_urls.scope.push_back({ "url", std::string(pattern) });
    // Without this the scope permission would exist, but the opener's default set would allow
    // open_url without these patterns. The arrow needs default_set to hold a value, which the loop
    // has provided.
    opener.default_set->emplace_back(opener_default_urls);

    Manifest core;
    // The entries are names of other sets, not permissions, and are stored here as plain text. A
    // misspelt name would therefore go unnoticed at this point.
    core.default_set.emplace(core_default_sets.begin(), core_default_sets.end());
    manifests.plugins.emplace("core", std::move(core));

    return manifests;
}

} // namespace zelvani::config
