#pragma once

#include "config/manifest.h"
#include "config/resolved_entry.h"

#include <expected>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zelvani::config {

// A grant as written: which pages (by window and web view label patterns,
// local content, remote URL patterns) get which permissions.
struct Capability {
    std::string identifier {};
    std::string description {};
    // Whether the grants apply to local content.
    bool local = false;
    // WHATWG URL patterns, each one constructor string, matched against the
    // calling page's full URL.
    std::vector<std::string> remote_urls {};
    std::vector<std::string> windows {};
    std::vector<std::string> webviews {};
    // "allow-notify" names a permission of the application's own manifest;
    // "notification:allow-notify" or "core:path:default" name one of a plugin.
    std::vector<std::string> permissions {};
};

using EntryMap = std::map<std::string, std::vector<ResolvedEntry>, std::less<>>;

// A capability turned into entries filed by command key, ready to merge.
struct ResolvedCapability {
    EntryMap allowed;
    EntryMap denied;
    // Scope values of permissions that grant commands, indexed by the
    // entries' scope ids, which count from zero within this capability.
    std::vector<std::vector<ScopeValue>> command_scopes;
    // Scope values of permissions that grant no command, by manifest key
    // (empty for the application's own manifest).
    std::map<std::string, std::vector<ScopeValue>, std::less<>> global_scopes;
};

// The key a command is filed and called under: the bare name for the
// application's own commands, "plugin:" + plugin + "|" + command otherwise.
// Built-in plugins are called without the "core:" of their manifest key.
std::string command_key(std::string_view manifest_key, std::string_view command);

// Resolves every permission (expanding sets) and parses every URL pattern.
// Fails with "unknown permission ..." or the URL pattern's own error text.
std::expected<ResolvedCapability, std::string> resolve_capability(const Capability& capability,
                                                                  const Manifests& manifests);

} // namespace zelvani::config
