/*
 * Generates permissions from plain command names. The manifest and the allow set both take their
 * identifiers from one function, so a set built from a manifest's commands names permissions that
 * exist in it.
 */
#include "config/manifest.h"

#include <algorithm>

namespace zelvani::config {

std::string permission_identifier(PermissionKind kind, std::string_view command)
{
    std::string identifier;
    switch (kind) {
    case PermissionKind::Allow:
        identifier = "allow-";
        break;
    case PermissionKind::Deny:
        identifier = "deny-";
        break;
    }
    // Only the part after the prefix is rewritten: "read_file" gives "allow-read-file". Commands
    // that differ only in "_" and "-" share one identifier, and both land in its list.
    const auto name_start = identifier.size();
    identifier += command;
    std::ranges::replace(identifier.begin() + static_cast<std::ptrdiff_t>(name_start), identifier.end(), '_', '-');
    return identifier;
}

Manifest manifest_for_commands(std::span<const std::string_view> commands)
{
    Manifest manifest;
    for (const std::string_view command : commands) {
        manifest.permissions[permission_identifier(PermissionKind::Allow, command)].allow.emplace_back(command);
        manifest.permissions[permission_identifier(PermissionKind::Deny, command)].deny.emplace_back(command);
    }
    return manifest;
}

PermissionSet allow_set(std::span<const std::string_view> commands)
{
    PermissionSet set;
    set.reserve(commands.size());
    for (const std::string_view command : commands)
        set.push_back(permission_identifier(PermissionKind::Allow, command));
    return set;
}

} // namespace zelvani::config
