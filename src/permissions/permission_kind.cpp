/*
 * Maps permission kinds to names and back. The names in the answers file are spelled in one place,
 * file_name_of, and kind_from_file_name searches through it, so reading and writing cannot drift
 * apart.
 */
#include "permissions/permission_kind.h"

namespace zelvani::permissions {

std::string_view file_name_of(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::Location:
        return "location";
    case PermissionKind::Camera:
        return "camera";
    case PermissionKind::Microphone:
        return "microphone";
    case PermissionKind::Screen:
        return "screen";
    }
    // Reached only by a value that is no enumerator. Without a default case, compilers can warn
    // when a new kind is not handled.
    return "";
}

std::optional<PermissionKind> kind_from_file_name(std::string_view name)
{
    // A kind left out of all_permission_kinds could be written to the answers file but not read
    // back, and parse would then reject the whole file.
    for (const PermissionKind kind : all_permission_kinds) {
        if (file_name_of(kind) == name)
            return kind;
    }
    return std::nullopt;
}

std::optional<PermissionKind> kind_from_platform_name(std::string_view name)
{
    if (name == "geolocation")
        return PermissionKind::Location;
    if (name == "camera")
        return PermissionKind::Camera;
    if (name == "microphone")
        return PermissionKind::Microphone;
    if (name == "display-capture")
        return PermissionKind::Screen;
    return std::nullopt;
}

std::string_view dutch_word_of(PermissionKind kind)
{
    switch (kind) {
    case PermissionKind::Location:
        return "locatie";
    case PermissionKind::Camera:
        return "camera";
    case PermissionKind::Microphone:
        return "microfoon";
    case PermissionKind::Screen:
        return "scherm";
    }
    return "";
}

} // namespace zelvani::permissions
