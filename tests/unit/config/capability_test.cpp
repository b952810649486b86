/*
 * Follows capabilities through resolve_capability, which looks their permissions up in the
 * manifests and gives back command keys with one entry for each context, split into allowed and
 * denied. The first tests use the two built-in capabilities; hand-made ones then cover order,
 * empty contexts and errors. A small pair of manifests serves the tests on nested sets. In the
 * failing cases the outcome is an error in place of a result, even where part of the capability
 * would resolve.
 */
#include "config/builtin_capabilities.h"
#include "config/builtin_manifests.h"
#include "config/capability.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvani::config {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Keys come out in the map's own order. The ElementsAre checks below compare order too and rely on
// it.
std::vector<std::string> keys_of(const EntryMap& map)
{
    std::vector<std::string> keys;
    for (const auto& [key, entries] : map)
        keys.push_back(key);
    return keys;
}

// The leading "core:" is dropped, so "core:window" gives plugin:window|set_title. Plain "core" has
// no such prefix and stays.
TEST(CommandKey, BareForTheApplicationPluginFormOtherwise)
{
    EXPECT_EQ(command_key("", "connect"), "connect");
    EXPECT_EQ(command_key("notification", "notify"), "plugin:notification|notify");
    EXPECT_EQ(command_key("opener", "open_url"), "plugin:opener|open_url");
    EXPECT_EQ(command_key("core:window", "set_title"), "plugin:window|set_title");
    EXPECT_EQ(command_key("core", "x"), "plugin:core|x");
}

TEST(ResolveCapability, StaticCapabilityGrantsOnlyConnectToLocalContentInMain)
{
    const Capability capability = static_capability();
    EXPECT_TRUE(capability.local);
    EXPECT_THAT(capability.remote_urls, IsEmpty());

    auto resolved = resolve_capability(capability, builtin_manifests());
    ASSERT_TRUE(resolved) << resolved.error();
    EXPECT_THAT(keys_of(resolved->allowed), ElementsAre("connect"));
    EXPECT_THAT(resolved->denied, IsEmpty());
    EXPECT_THAT(resolved->command_scopes, IsEmpty());
    EXPECT_THAT(resolved->global_scopes, IsEmpty());

    const auto& entries = resolved->allowed.at("connect");
    // Local content is the only context, so there is one entry. The ASSERT guards the indexing.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].context.is_local());
    EXPECT_THAT(entries[0].windows, ElementsAre("main"));
    EXPECT_THAT(entries[0].webviews, IsEmpty());
    EXPECT_FALSE(entries[0].scope_id.has_value());
}

TEST(ResolveCapability, ServerCapabilityGrantsThreeCommandsLocalFirstThenRemote)
{
    const Capability capability = server_capability("https://server.example:8443");
    EXPECT_EQ(capability.identifier, "zelvani-server");
    EXPECT_EQ(capability.description, "");
    EXPECT_TRUE(capability.local);
    EXPECT_THAT(capability.remote_urls, ElementsAre("https://server.example:8443/*"));
    EXPECT_THAT(capability.windows, ElementsAre("main"));
    EXPECT_THAT(capability.webviews, IsEmpty());
    EXPECT_THAT(capability.permissions, ElementsAre("allow-enable-notifications", "allow-notify", "allow-print-page"));

    auto resolved = resolve_capability(capability, builtin_manifests());
    ASSERT_TRUE(resolved) << resolved.error();
    EXPECT_THAT(keys_of(resolved->allowed), ElementsAre("enable_notifications", "notify", "print_page"));
    EXPECT_THAT(resolved->denied, IsEmpty());
    for (const auto& [key, entries] : resolved->allowed) {
        SCOPED_TRACE(key);
        // One local context and one URL make two entries, the local one first.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_TRUE(entries[0].context.is_local());
        EXPECT_FALSE(entries[1].context.is_local());
        EXPECT_EQ(entries[1].context.pattern_text(), "https://server.example:8443/*");
        for (const ResolvedEntry& entry : entries) {
            EXPECT_THAT(entry.windows, ElementsAre("main"));
            EXPECT_THAT(entry.webviews, IsEmpty());
            EXPECT_FALSE(entry.scope_id.has_value());
        }
    }
}

TEST(ResolveCapability, OneEntryPerContextInCapabilityOrder)
{
    // Local content plus two URLs make three entries for each command, in the order local, first
    // URL, second URL. Denials are spread over the contexts in the same way as grants.
    const Capability capability {
        .local = true,
        .remote_urls = { "https://a.example/*", "https://b.example/app/*" },
        .windows = { "main" },
        .permissions = { "allow-notify", "deny-connect" },
    };
    auto resolved = resolve_capability(capability, builtin_manifests());
    ASSERT_TRUE(resolved) << resolved.error();
    for (const EntryMap* map : { &resolved->allowed, &resolved->denied }) {
        ASSERT_EQ(map->size(), 1u);
        const auto& entries = map->begin()->second;
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_TRUE(entries[0].context.is_local());
        EXPECT_EQ(entries[1].context.pattern_text(), "https://a.example/*");
        EXPECT_EQ(entries[2].context.pattern_text(), "https://b.example/app/*");
    }
    EXPECT_THAT(keys_of(resolved->allowed), ElementsAre("notify"));
    EXPECT_THAT(keys_of(resolved->denied), ElementsAre("connect"));
}

TEST(ResolveCapability, NoContextMeansNoEntries)
{
    // Neither local content nor a URL is named. That is no error; it just leaves nothing to make
    // an entry for.
    const Capability capability { .local = false, .windows = { "main" }, .permissions = { "allow-notify" } };
    auto resolved = resolve_capability(capability, builtin_manifests());
    ASSERT_TRUE(resolved) << resolved.error();
    EXPECT_THAT(resolved->allowed, IsEmpty());
}

TEST(ResolveCapability, UnknownPermissionsAreErrors)
{
    const std::string_view cases[] = {
        "allow-nosuch",
        "notify",       // a command, not a permission
        "Allow-notify", // identifiers are case-sensitive
        "default",      // the application's manifest has no default set
        "allow_notify",
        "",
        "notification:allow-nosuch",
        "notification:",
        "nosuch:allow-x",
        "core:nosuch:default",
        "core:allow-listen", // "core" itself has no permissions
        "plugin:notification|notify",
    };
    for (const std::string_view identifier : cases) {
        SCOPED_TRACE(identifier);
        // A valid permission comes first in each row, so one good name must not save the
        // capability or leave half a result.
        const Capability capability { .local = true,
                                      .windows = { "main" },
                                      .permissions = { "allow-notify", std::string(identifier) } };
        auto resolved = resolve_capability(capability, builtin_manifests());
        ASSERT_FALSE(resolved);
        // Only the start is compared, so text may follow the name; for the empty name this checks
        // just the fixed words.
        EXPECT_THAT(resolved.error(), StartsWith("unknown permission " + std::string(identifier)));
    }
}

TEST(ResolveCapability, BadUrlPatternFailsWithThePatternsOwnError)
{
    const std::string bad = "https://server.example/(";
    // The expected text is taken from the URL module itself, so this test still holds when the
    // wording there changes.
    const auto pattern_error = url::UrlPattern::create(bad);
    ASSERT_FALSE(pattern_error) << "the row needs a pattern the URL module refuses";

    const Capability capability {
        .local = true,
        .remote_urls = { "https://server.example/*", bad },
        .windows = { "main" },
        .permissions = { "allow-notify" },
    };
    auto resolved = resolve_capability(capability, builtin_manifests());
    ASSERT_FALSE(resolved);
    EXPECT_EQ(resolved.error(), pattern_error.error());
}

// A small manifest pair to exercise sets without the built-in tables.
Manifests set_manifests()
{
    Manifests manifests;
    Manifest demo;
    demo.permissions["allow-a"].allow = { "a" };
    demo.permissions["allow-b"].allow = { "b" };
    demo.permissions["deny-c"].deny = { "c" };
    demo.sets["pair"] = { "allow-a", "allow-b" };
    // Bare names inside a set belong to the set's manifest; prefixed ones reach out.
    demo.sets["nested"] = { "pair", "deny-c", "other:allow-x" };
    demo.sets["loop"] = { "allow-a", "loop" };
    demo.default_set = PermissionSet { "nested" };
    // Moved away here, so demo must be complete by now.
    manifests.plugins.emplace("demo", std::move(demo));
    Manifest other;
    other.permissions["allow-x"].allow = { "x" };
    manifests.plugins.emplace("other", std::move(other));
    return manifests;
}

TEST(ResolveCapability, SetsExpandRecursivelyAcrossManifests)
{
    // demo:default leads to "nested", which gives "pair" with a and b, then deny-c, then
    // other:allow-x. The command of the other plugin keeps that plugin's name in its key,
    // plugin:other|x.
    const Capability capability { .local = true, .windows = { "main" }, .permissions = { "demo:default" } };
    auto resolved = resolve_capability(capability, set_manifests());
    ASSERT_TRUE(resolved) << resolved.error();
    EXPECT_THAT(keys_of(resolved->allowed), ElementsAre("plugin:demo|a", "plugin:demo|b", "plugin:other|x"));
    EXPECT_THAT(keys_of(resolved->denied), ElementsAre("plugin:demo|c"));
}

TEST(ResolveCapability, SetThatContainsItselfFailsInsteadOfLooping)
{
    const Capability capability { .local = true, .windows = { "main" }, .permissions = { "demo:loop" } };
    auto resolved = resolve_capability(capability, set_manifests());
    ASSERT_FALSE(resolved);
    // The set lists itself by its bare name, yet the error carries the full one with the
    // manifest's prefix. The valid allow-a before it in the set does not make the call succeed.
    EXPECT_THAT(resolved.error(), ::testing::HasSubstr("demo:loop"));
}

} // namespace
} // namespace zelvani::config
