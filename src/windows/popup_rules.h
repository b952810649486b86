#pragma once

#include <optional>
#include <string>

namespace zelvani::windows {

// How many pop-up windows may be open at once, across the whole program. A
// page that opens pop-ups in a loop gets this many windows and no more.
inline constexpr int max_open_popups = 4;

// The line a page's console gets when its request for one more is refused.
inline constexpr const char* popup_limit_text = "Zelvani opened no pop-up window: at most 4 may be open at once";

// The window and web view label of the pop-up numbered `serial` (from 1).
// No grant names it: a pop-up's pages may call no command.
std::string popup_label(unsigned serial);

struct WindowBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The size a pop-up gets when the page asks for none.
inline constexpr int popup_default_width = 520;
inline constexpr int popup_default_height = 640;
// Smaller than this, a pop-up could not show a sign-in form at all.
inline constexpr int popup_min_width = 200;
inline constexpr int popup_min_height = 150;

// Where a pop-up goes and how large it is: the page's window features
// (`requested`, where a zero width, height or position means "not asked")
// kept within the screen's work area `screen`, the default size where the
// page asks for none. Without a position the window manager places it.
struct PopupPlacement {
    WindowBox box;
    bool positioned = false;
};
PopupPlacement place_popup(const WindowBox& requested, const WindowBox& screen);

} // namespace zelvani::windows
