/*
 * Checks how a portal number becomes a colour scheme, and how that scheme and a theme name
 * together settle whether dark is preferred.
 */
#include "appearance/color_scheme.h"

#include <gtest/gtest.h>

using namespace zelvani::appearance;

namespace {

TEST(ColorScheme, PortalNumbers)
{
    EXPECT_EQ(color_scheme_from_portal(0), ColorScheme::NoPreference);
    EXPECT_EQ(color_scheme_from_portal(1), ColorScheme::Dark);
    EXPECT_EQ(color_scheme_from_portal(2), ColorScheme::Light);
    // A number past the known ones reads as no preference, which leaves the choice to the theme
    // name.
    EXPECT_EQ(color_scheme_from_portal(3), ColorScheme::NoPreference);
}

TEST(ColorScheme, PreferDarkTable)
{
    struct Case {
        // An empty optional and NoPreference are different inputs that both fall through to the
        // name: with "Adwaita-dark" each gives true.
        std::optional<ColorScheme> portal;
        const char* theme;
        bool want;
    };
    const Case cases[] = {
        // The portal decides when it has a preference, whatever the theme.
        { ColorScheme::Dark, "Adwaita", true },
        { ColorScheme::Light, "Adwaita-dark", false },
        // Otherwise the theme's name does.
        { ColorScheme::NoPreference, "Adwaita-dark", true },
        { std::nullopt, "Adwaita-dark", true },
        { std::nullopt, "Adwaita:dark", true },
        { std::nullopt, "Yaru-DARK", true },
        { std::nullopt, "Adwaita", false },
        { std::nullopt, "Darkness", false },
        { std::nullopt, "dark", false },
        { std::nullopt, "Adwaita-darker", false },
        { std::nullopt, "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.theme);
        EXPECT_EQ(prefer_dark(c.portal, c.theme), c.want);
    }
}

} // namespace
