#include "windows/popup_rules.h"

#include <algorithm>

namespace zelvani::windows {

std::string popup_label(unsigned serial)
{
    return "popup-" + std::to_string(serial);
}

PopupPlacement place_popup(const WindowBox& requested, const WindowBox& screen)
{
    const int screen_width = std::max(screen.width, popup_min_width);
    const int screen_height = std::max(screen.height, popup_min_height);
    const int width = requested.width > 0 ? requested.width : popup_default_width;
    const int height = requested.height > 0 ? requested.height : popup_default_height;
    PopupPlacement placement;
    placement.box.width = std::clamp(width, popup_min_width, screen_width);
    placement.box.height = std::clamp(height, popup_min_height, screen_height);
    // A page may name a position (a sign-in pop-up centred over its opener);
    // it is moved inside the screen, never off it.
    placement.positioned = requested.x != 0 || requested.y != 0;
    if (placement.positioned) {
        placement.box.x = std::clamp(requested.x, screen.x, screen.x + screen_width - placement.box.width);
        placement.box.y = std::clamp(requested.y, screen.y, screen.y + screen_height - placement.box.height);
    }
    return placement;
}

} // namespace zelvani::windows
