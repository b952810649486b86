/*
 * Turns the portal's number and the theme's name into one dark-or-light answer, where the name
 * counts just when the portal says neither.
 */
#include "appearance/color_scheme.h"

#include "support/ascii.h"

namespace zelvani::appearance {

ColorScheme color_scheme_from_portal(std::uint32_t value)
{
    switch (value) {
    case 1:
        return ColorScheme::Dark;
    case 2:
        return ColorScheme::Light;
    default:
        return ColorScheme::NoPreference;
    }
}

bool theme_name_is_dark(std::string_view theme_name)
{
    for (const std::string_view suffix : { "-dark", ":dark" }) {
        // The size check must come first, as the subtraction is unsigned: "dark" (4) minus "-dark"
        // (5) would wrap, and substr would throw.
        if (theme_name.size() >= suffix.size()
            && support::equals_ignoring_ascii_case(theme_name.substr(theme_name.size() - suffix.size()), suffix))
            return true;
    }
    return false;
}

bool prefer_dark(std::optional<ColorScheme> portal, std::string_view theme_name)
{
    if (portal == ColorScheme::Dark)
        return true;
    if (portal == ColorScheme::Light)
        return false;
    return theme_name_is_dark(theme_name);
}

} // namespace zelvani::appearance
