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

// The engine never says whether the page named a size: it reports a box
// for every new window it asks for (WebKitWindowProperties' geometry) and
// fills in what the page left out. A link aimed at a new window reports the
// engine's smallest window; window.open takes each dimension it was not
// given from the opener's window, kept within the screen. Those count as
// not asked, as does zero (a window the shell opens, which the engine
// reports nothing for). A page that names exactly the opener's size gets
// the default size.
inline constexpr int engine_smallest_window = 100;

// Where a pop-up goes and how large it is: the box the engine reported for
// it (`reported`, zero where it reported nothing), what the page asked for
// in it kept within the screen's work area `screen`, the default size where
// the page named none. A position the page named is kept within the screen;
// without one the pop-up is centred on its opener's window `opener`, and
// the window manager places it when the opener's box is unknown (zero).
struct PopupPlacement {
    WindowBox box;
    bool positioned = false;
};
PopupPlacement place_popup(const WindowBox& reported, const WindowBox& opener, const WindowBox& screen);

} // namespace zelvani::windows
