/*
 * Pins the content of the built-in permission manifests, both by reading them directly and by
 * resolving them. The direct checks compare permission names with the commands they hold. The
 * others pass a capability with one permission through resolve_capability and compare the command
 * keys, scopes and denials that come out. Whole sets of keys are compared for the notification and
 * opener defaults, so a command added to or taken from them has to be changed here too.
 */
#include "config/builtin_manifests.h"
#include "config/capability.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ranges>
#include <string>
#include <vector>

namespace zelvani::config {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;

std::vector<std::string> keys_of(const auto& map)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : map)
        keys.push_back(key);
    return keys;
}

// Resolves a local grant in window "main" of the given permission.
ResolvedCapability resolve_local(const Manifests& manifests, std::string permission)
{
    // One local context, one window and one permission, so all that comes out stems from that
    // permission.
    const Capability capability { .local = true, .windows = { "main" }, .permissions = { std::move(permission) } };
    auto resolved = resolve_capability(capability, manifests);
    // An ASSERT cannot be used here, as it returns without a value. On failure the error is
    // recorded and the caller goes on with an empty result.
    EXPECT_TRUE(resolved.has_value()) << (resolved ? "" : resolved.error());
    return resolved.value_or(ResolvedCapability {});
}

// The kind gives the prefix and each underscore of the command becomes a hyphen: print_page with
// Deny gives deny-print-page.
TEST(PermissionIdentifier, FollowsTheNamingRule)
{
    EXPECT_EQ(permission_identifier(PermissionKind::Allow, "connect"), "allow-connect");
    EXPECT_EQ(permission_identifier(PermissionKind::Deny, "print_page"), "deny-print-page");
    EXPECT_EQ(permission_identifier(PermissionKind::Allow, "set_as_help_menu_for_nsapp"),
              "allow-set-as-help-menu-for-nsapp");
}

TEST(BuiltinManifests, ApplicationManifestHoldsExactlyTheEightPermissions)
{
    const Manifest app = builtin_manifests().application;
    // Four commands, each with an allow and a deny permission, make eight. Only names are compared
    // here; two of the command lists are looked at below.
    EXPECT_THAT(keys_of(app.permissions),
                UnorderedElementsAre("allow-connect", "allow-enable-notifications", "allow-notify", "allow-print-page",
                                     "deny-connect", "deny-enable-notifications", "deny-notify", "deny-print-page"));
    // Without a default set, a bare "default" names nothing and fails to resolve.
    EXPECT_FALSE(app.default_set.has_value());
    EXPECT_THAT(app.sets, IsEmpty());
    EXPECT_THAT(app.permissions.at("allow-enable-notifications").allow, ElementsAre("enable_notifications"));
    EXPECT_THAT(app.permissions.at("deny-print-page").deny, ElementsAre("print_page"));
}

// Every generated permission allows or denies exactly the one command its
// name spells, so a capability can trust the name.
TEST(BuiltinManifests, EveryPermissionFollowsTheNamingRule)
{
    const Manifests manifests = builtin_manifests();
    // Holds pointers into the local manifests, which therefore have to stay alive and unchanged
    // while the list is used.
    std::vector<std::pair<std::string, const Manifest*>> all = { { "(application)", &manifests.application } };
    for (const auto& [key, manifest] : manifests.plugins)
        all.emplace_back(key, &manifest);

    for (const auto& [key, manifest] : all) {
        for (const auto& [identifier, permission] : manifest->permissions) {
            SCOPED_TRACE(key + " " + identifier);
            if (!permission.scope.empty()) {
                // A scope-only permission hands values over and grants nothing.
                EXPECT_THAT(permission.allow, IsEmpty());
                EXPECT_THAT(permission.deny, IsEmpty());
                continue;
            }
            const bool allows = identifier.starts_with("allow-");
            // With this settled, "not allow" means "deny" in the lines below.
            ASSERT_TRUE(allows || identifier.starts_with("deny-"));
            const auto& commands = allows ? permission.allow : permission.deny;
            const auto& others = allows ? permission.deny : permission.allow;
            ASSERT_EQ(commands.size(), 1u);
            EXPECT_THAT(others, IsEmpty());
            // The name is built again from the command and compared, so an allow-notify that
            // granted print_page would fail here.
            EXPECT_EQ(identifier,
                      permission_identifier(allows ? PermissionKind::Allow : PermissionKind::Deny, commands[0]));
        }
    }
}

TEST(BuiltinManifests, EveryPluginDefaultSetResolves)
{
    const Manifests manifests = builtin_manifests();
    EXPECT_THAT(keys_of(manifests.plugins),
                UnorderedElementsAre("core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                                     "core:resources", "core:tray", "core:webview", "core:window", "notification",
                                     "opener"));
    for (const auto& [key, manifest] : manifests.plugins) {
        SCOPED_TRACE(key);
        // Checked before resolving, because a manifest without a default set would otherwise show
        // up only as an unknown permission.
        ASSERT_TRUE(manifest.default_set.has_value());
        // The key is also the prefix: for "core:window" the permission is "core:window:default".
        const ResolvedCapability resolved = resolve_local(manifests, key + ":default");
        EXPECT_THAT(resolved.denied, IsEmpty());
    }
}

TEST(BuiltinManifests, NotificationDefaultAllowsAllSeventeenCommands)
{
    const ResolvedCapability resolved = resolve_local(builtin_manifests(), "notification:default");
    EXPECT_THAT(keys_of(resolved.allowed),
                UnorderedElementsAreArray(std::vector<std::string> {
                    "plugin:notification|notify", "plugin:notification|request_permission",
                    "plugin:notification|is_permission_granted", "plugin:notification|register_action_types",
                    "plugin:notification|register_listener", "plugin:notification|remove_listener",
                    "plugin:notification|cancel", "plugin:notification|cancel_all", "plugin:notification|get_pending",
                    "plugin:notification|remove_active", "plugin:notification|get_active",
                    "plugin:notification|check_permissions", "plugin:notification|show", "plugin:notification|batch",
                    "plugin:notification|list_channels", "plugin:notification|delete_channel",
                    "plugin:notification|create_channel" }));
}

TEST(BuiltinManifests, OpenerDefaultGrantsTwoCommandsAndTheDefaultUrlScope)
{
    const ResolvedCapability resolved = resolve_local(builtin_manifests(), "opener:default");
    EXPECT_THAT(keys_of(resolved.allowed),
                UnorderedElementsAre("plugin:opener|open_url", "plugin:opener|reveal_item_in_dir"));
    // A scope on a permission without commands belongs to no command, so it lands in the global
    // scopes under the plugin's key and command_scopes stays empty.
    EXPECT_THAT(resolved.command_scopes, IsEmpty());
    EXPECT_THAT(keys_of(resolved.global_scopes), ElementsAre("opener"));
    EXPECT_THAT(resolved.global_scopes.at("opener"),
                ElementsAre(ScopeValue { "url", "mailto:*" }, ScopeValue { "url", "tel:*" },
                            ScopeValue { "url", "http://*" }, ScopeValue { "url", "https://*" }));

    // The URL scope alone: four values and no command, hence no call is granted by it.
    const ResolvedCapability urls_only = resolve_local(builtin_manifests(), "opener:allow-default-urls");
    EXPECT_THAT(urls_only.allowed, IsEmpty());
    EXPECT_EQ(urls_only.global_scopes.at("opener").size(), 4u);
}

TEST(BuiltinManifests, CoreDefaultGathersTheNineBuiltinDefaults)
{
    const Manifests manifests = builtin_manifests();
    const ResolvedCapability core = resolve_local(manifests, "core:default");

    // Collected as a list, not a set. The comparison below counts duplicates, and map keys are
    // unique, so the test also fails if two parts grant the same command.
    std::vector<std::string> from_parts;
    for (const std::string_view part :
         { "path", "event", "window", "webview", "app", "image", "resources", "menu", "tray" }) {
        for (auto& key : keys_of(resolve_local(manifests, "core:" + std::string(part) + ":default").allowed))
            from_parts.push_back(std::move(key));
    }
    EXPECT_THAT(keys_of(core.allowed), UnorderedElementsAreArray(from_parts));

    // Built-in plugins are called without "core:"; the default sets hold
    // queries, not changes.
    EXPECT_TRUE(core.allowed.contains("plugin:event|listen"));
    EXPECT_TRUE(core.allowed.contains("plugin:resources|close"));
    EXPECT_TRUE(core.allowed.contains("plugin:window|is_focused"));
    EXPECT_TRUE(core.allowed.contains("plugin:window|internal_toggle_maximize"));
    EXPECT_FALSE(core.allowed.contains("plugin:window|set_title"));
    EXPECT_FALSE(core.allowed.contains("plugin:window|start_dragging"));
    EXPECT_FALSE(core.allowed.contains("plugin:webview|set_webview_zoom"));
    // Resolved keys drop the "core:" prefix, so a lookup with it finds nothing.
    EXPECT_FALSE(core.allowed.contains("plugin:core:window|is_focused"));
}

} // namespace
} // namespace zelvani::config
