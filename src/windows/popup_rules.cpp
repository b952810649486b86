#include "windows/popup_rules.h"

#include <algorithm>

namespace zelvani::windows {

std::string popup_label(unsigned serial)
{
    return "popup-" + std::to_string(serial);
}

namespace {

// Whether the engine reported `reported` for a dimension the page left out:
// nothing, or the opener's own, as it is or cut to the screen.
bool stands_in_for_nothing(int reported, int opener, int screen)
{
    return reported <= 0 || reported == opener || reported == std::min(opener, screen);
}

// Within the screen: a window larger than it starts at its edge.
int clamp_into(int position, int start, int length, int size)
{
    return std::max(start, std::min(position, start + length - size));
}

} // namespace

PopupPlacement place_popup(const WindowBox& reported, const WindowBox& opener, const WindowBox& screen)
{
    const int screen_width = std::max(screen.width, popup_min_width);
    const int screen_height = std::max(screen.height, popup_min_height);
    const bool smallest = reported.width == engine_smallest_window && reported.height == engine_smallest_window;
    const bool width_named = !smallest && !stands_in_for_nothing(reported.width, opener.width, screen.width);
    const bool height_named = !smallest && !stands_in_for_nothing(reported.height, opener.height, screen.height);
    PopupPlacement placement;
    WindowBox& box = placement.box;
    box.width = std::clamp(width_named ? reported.width : popup_default_width, popup_min_width, screen_width);
    box.height = std::clamp(height_named ? reported.height : popup_default_height, popup_min_height, screen_height);
    if (reported.x != 0 || reported.y != 0) {
        // A page may name a position (a sign-in pop-up centred over its
        // opener); it is moved inside the screen, never off it.
        box.x = reported.x;
        box.y = reported.y;
    } else if (opener.width > 0 && opener.height > 0) {
        box.x = opener.x + (opener.width - box.width) / 2;
        box.y = opener.y + (opener.height - box.height) / 2;
    } else {
        return placement;
    }
    placement.positioned = true;
    box.x = clamp_into(box.x, screen.x, screen_width, box.width);
    box.y = clamp_into(box.y, screen.y, screen_height, box.height);
    return placement;
}

} // namespace zelvani::windows
