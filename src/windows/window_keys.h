#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace zelvani::windows {

// The keys and mouse buttons a window answers itself, written without the
// toolkit's names so the table is tested without a display. The glue maps
// the toolkit's key values onto `Key` (window_keys_gtk.h).
enum class Key { F3, F5, F6, F, G, P, Q, R, W, Left, Right, Other };

struct Modifiers {
    bool control = false;
    bool shift = false;
    bool alt = false;
};

enum class MouseButton { Back, Forward, Other };

enum class WindowKind { Main, Popup };

// What the window shows: its own start page (local content) or a page of
// the web app.
enum class Showing { StartPage, WebApp };

enum class KeyAction {
    None,
    Reload,
    ReloadBypassingCache,
    Retry, // the start page's retry, as its button does it
    Back,
    Forward,
    OpenFind,
    FindNext,
    FindPrevious,
    Print,
    CloseWindow, // this window only
    Quit,        // window `main`, which takes its pop-ups with it
    NextPane,    // the keyboard to the next of the page and the bars that show
    PreviousPane,
};

// What a key the page left alone does in a window of `kind` showing `showing`.
// The start page keeps to its own: the reload keys retry as its button does,
// and only the window's closing keys work besides them.
KeyAction key_action(Key key, Modifiers modifiers, WindowKind kind, Showing showing);

// Whether the window takes `action`'s key before the page sees it, so no
// page can keep it: going back and forward, closing, and moving between
// the page and the bars (a page that hangs hands no key back, and no page
// may keep a question from the keyboard).
bool taken_before_page(KeyAction action);

// What a mouse button does; the page never sees these buttons.
KeyAction button_action(MouseButton button, Showing showing);

// Where F6 (`NextPane`) or Shift+F6 (`PreviousPane`) takes the keyboard in
// a window whose panes are the page (first, always showing) and then its
// bars in the order they sit, `shows[i]` saying whether pane i is on
// screen: from pane `from` to the next one on screen in that direction,
// coming round past the last. `from` itself when no other shows, and the
// page when `from` is no pane (the keyboard is elsewhere, or on a bar gone).
std::size_t next_pane(const std::vector<bool>& shows, std::size_t from, KeyAction direction);

// Whether `uri` (a page of the window's own history) shows the start page.
Showing showing(std::string_view uri);

// Whether going back or forward may land on the history item at `uri`: the
// start page is never reached that way, so back stops at the web app's
// first page.
bool may_step_to(std::string_view uri);

} // namespace zelvani::windows
