#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvani::config {

// One scope value a permission hands to the commands it grants, for example
// the key "url" with the value "mailto:*". The command decides what it means.
struct ScopeValue {
    std::string key;
    std::string value;

    bool operator==(const ScopeValue&) const = default;
};

struct Permission {
    std::vector<std::string> allow {};
    std::vector<std::string> deny {};
    std::vector<ScopeValue> scope {};
};

// A named list of permission identifiers. An identifier without a manifest
// prefix names a permission of the manifest that holds the set; one with a
// prefix ("core:path:default") reaches into another manifest.
using PermissionSet = std::vector<std::string>;

// The permissions one plugin (or the application itself) offers. Keys are
// the permission identifiers without any manifest prefix.
struct Manifest {
    std::map<std::string, Permission, std::less<>> permissions;
    std::map<std::string, PermissionSet, std::less<>> sets;
    std::optional<PermissionSet> default_set;
};

// Every manifest a capability can name. The application's own manifest is
// kept apart because its identifiers carry no prefix and its commands are
// filed under their bare names.
struct Manifests {
    Manifest application;
    std::map<std::string, Manifest, std::less<>> plugins;
};

enum class PermissionKind { Allow, Deny };

// "allow-" or "deny-" followed by the command with "_" turned into "-":
// the one naming rule of every generated permission.
std::string permission_identifier(PermissionKind kind, std::string_view command);

// A manifest holding an allow and a deny permission for each command, and no sets.
Manifest manifest_for_commands(std::span<const std::string_view> commands);

// The allow permissions of `commands`, as a default set lists them.
PermissionSet allow_set(std::span<const std::string_view> commands);

} // namespace zelvani::config
