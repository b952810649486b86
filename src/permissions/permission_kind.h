#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace zelvani::permissions {

// What a page may ask to use. The shell asks the user about these and
// remembers the answer per origin and kind; every other request of the
// engine (notifications, pointer lock, media keys...) is refused as before.
enum class PermissionKind { Location, Camera, Microphone, Screen };

inline constexpr std::array all_permission_kinds { PermissionKind::Location, PermissionKind::Camera,
                                                   PermissionKind::Microphone, PermissionKind::Screen };

// The kinds one request asks for at once (a call for camera and microphone
// asks for two), without repeats, in the order of `all_permission_kinds`.
using PermissionKinds = std::vector<PermissionKind>;

// The kind's name in the answers file: "location", "camera", "microphone", "screen".
std::string_view file_name_of(PermissionKind kind);
std::optional<PermissionKind> kind_from_file_name(std::string_view name);

// The kind a page names in the web platform's permission queries
// (`navigator.permissions.query`): "geolocation", "camera", "microphone",
// "display-capture"; nothing for every other name.
std::optional<PermissionKind> kind_from_platform_name(std::string_view name);

// The kind's Dutch word in the question: "locatie", "camera", "microfoon", "scherm".
std::string_view dutch_word_of(PermissionKind kind);

} // namespace zelvani::permissions
