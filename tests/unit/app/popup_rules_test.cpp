/*
 * Checks that a popup's requested box is fitted to the screen and that its label comes from a
 * number. A zero width or height takes the default of 520 or 640, and sizes stay between 200 by
 * 150 and the screen's.
 */
#include "app/popup_rules.h"

#include <gtest/gtest.h>

using namespace zelvani::app;

TEST(PopupRules, PlacedWithinTheScreen)
{
    const WindowBox screen { 0, 0, 1600, 1200 };
    struct Case {
        const char* name;
        WindowBox requested;
        WindowBox want;
        bool positioned;
    };
    // Off the right edge, 1500 + 480 passes 1600, so x becomes 1600 - 480 = 1120 and y stays 10.
    const Case cases[] = {
        { "nothing asked", {}, { 0, 0, 520, 640 }, false },
        { "a sign-in size", { 0, 0, 480, 600 }, { 0, 0, 480, 600 }, false },
        { "width alone", { 0, 0, 300, 0 }, { 0, 0, 300, 640 }, false },
        { "centred", { 560, 300, 480, 600 }, { 560, 300, 480, 600 }, true },
        { "larger than the screen", { 0, 0, 5000, 4000 }, { 0, 0, 1600, 1200 }, false },
        { "tiny", { 0, 0, 1, 1 }, { 0, 0, 200, 150 }, false },
        { "off the right edge", { 1500, 10, 480, 600 }, { 1120, 10, 480, 600 }, true },
        { "off the top left", { -400, -50, 480, 600 }, { 0, 0, 480, 600 }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PopupPlacement got = place_popup(c.requested, screen);
        EXPECT_EQ(got.positioned, c.positioned);
        EXPECT_EQ(got.box.width, c.want.width);
        EXPECT_EQ(got.box.height, c.want.height);
        // Without a requested position, x and y are left unchecked.
        if (c.positioned) {
            EXPECT_EQ(got.box.x, c.want.x);
            EXPECT_EQ(got.box.y, c.want.y);
        }
    }
}

TEST(PopupRules, LabelsNamedByNoGrant)
{
    EXPECT_EQ(popup_label(1), "popup-1");
    EXPECT_NE(popup_label(12), "main");
}
