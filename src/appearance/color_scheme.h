#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelvani::appearance {

// The desktop's style as its settings portal tells it
// (org.freedesktop.appearance color-scheme).
enum class ColorScheme { NoPreference, Dark, Light };

// The portal's number: 0 no preference, 1 dark, 2 light. A number a later
// desktop may add reads as no preference.
ColorScheme color_scheme_from_portal(std::uint32_t value);

// Whether a GTK theme's name says it is the dark variant: "Adwaita-dark",
// "Adwaita:dark" (any case).
bool theme_name_is_dark(std::string_view theme_name);

// Whether the toolkit should prefer its dark style, and so pages'
// prefers-color-scheme be dark: what the portal says when it says dark or
// light; without a portal, or when it has no preference, what the theme's
// name says.
bool prefer_dark(std::optional<ColorScheme> portal, std::string_view theme_name);

} // namespace zelvani::appearance
