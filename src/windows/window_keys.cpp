/*
 * Maps key presses and mouse buttons to window actions, and sorts addresses into start page and
 * web app. A key passes through groups of shortcuts in a fixed order: closing, panes, reloading,
 * then page actions, and the first group that answers wins. What the window shows decides how far
 * a key gets, since the start page turns reloads into a retry and ignores page actions. Nothing
 * here keeps state or touches a widget, so each result depends on the arguments alone.
 */
#include "windows/window_keys.h"

#include "content/local_content.h"

namespace zelvani::windows {

namespace {

// These tests match the exact set of modifiers, so an extra one voids a shortcut: Ctrl+Alt+R is
// not taken as Ctrl+R.
bool plain(Modifiers m)
{
    return !m.control && !m.shift && !m.alt;
}

bool only_control(Modifiers m)
{
    return m.control && !m.shift && !m.alt;
}

bool only_shift(Modifiers m)
{
    return !m.control && m.shift && !m.alt;
}

bool control_shift(Modifiers m)
{
    return m.control && m.shift && !m.alt;
}

bool only_alt(Modifiers m)
{
    return !m.control && !m.shift && m.alt;
}

KeyAction reload_action(Key key, Modifiers m)
{
    if (key == Key::F5)
        return plain(m) ? KeyAction::Reload : only_shift(m) ? KeyAction::ReloadBypassingCache : KeyAction::None;
    if (key == Key::R)
        return only_control(m) ? KeyAction::Reload
            : control_shift(m) ? KeyAction::ReloadBypassingCache
                               : KeyAction::None;
    return KeyAction::None;
}

KeyAction close_action(Key key, Modifiers m, WindowKind kind)
{
    if (!only_control(m))
        return KeyAction::None;
    // Ctrl+W depends on the window: in window `main` it quits, in a pop-up it closes just that
    // one. Ctrl+Q quits from either.
    if (key == Key::W)
        return kind == WindowKind::Main ? KeyAction::Quit : KeyAction::CloseWindow;
    if (key == Key::Q)
        return KeyAction::Quit;
    return KeyAction::None;
}

KeyAction pane_action(Key key, Modifiers m)
{
    if (key != Key::F6)
        return KeyAction::None;
    return plain(m) ? KeyAction::NextPane : only_shift(m) ? KeyAction::PreviousPane : KeyAction::None;
}

KeyAction page_action(Key key, Modifiers m)
{
    switch (key) {
    case Key::Left:
        return only_alt(m) ? KeyAction::Back : KeyAction::None;
    case Key::Right:
        return only_alt(m) ? KeyAction::Forward : KeyAction::None;
    case Key::F:
        return only_control(m) ? KeyAction::OpenFind : KeyAction::None;
    case Key::G:
        return only_control(m) ? KeyAction::FindNext : control_shift(m) ? KeyAction::FindPrevious : KeyAction::None;
    case Key::F3:
        return plain(m) ? KeyAction::FindNext : only_shift(m) ? KeyAction::FindPrevious : KeyAction::None;
    case Key::P:
        return only_control(m) ? KeyAction::Print : KeyAction::None;
    // These keys belong to the earlier groups and get here only with modifiers those refused, such
    // as Ctrl+F5, so they do nothing.
    case Key::F5:
    case Key::F6:
    case Key::R:
    case Key::Q:
    case Key::W:
    case Key::Other:
        return KeyAction::None;
    }
    return KeyAction::None;
}

} // namespace

KeyAction key_action(Key key, Modifiers modifiers, WindowKind kind, Showing showing)
{
    if (const KeyAction close = close_action(key, modifiers, kind); close != KeyAction::None)
        return close;
    // A bar may show over the start page too (a download's), and the
    // keyboard reaches it the same way.
    if (const KeyAction pane = pane_action(key, modifiers); pane != KeyAction::None)
        return pane;
    const KeyAction reload = reload_action(key, modifiers);
    // Both kinds of reload become the same retry here. Returning in either case keeps history,
    // find and print keys from acting on the start page.
    if (showing == Showing::StartPage)
        return reload == KeyAction::None ? KeyAction::None : KeyAction::Retry;
    if (reload != KeyAction::None)
        return reload;
    return page_action(key, modifiers);
}

bool taken_before_page(KeyAction action)
{
    return action == KeyAction::Back || action == KeyAction::Forward || action == KeyAction::CloseWindow
        || action == KeyAction::Quit || action == KeyAction::NextPane || action == KeyAction::PreviousPane;
}

// Walks the panes in a ring from `from`, skipping hidden ones; pane 0 is the page. With three
// panes showing {yes, no, yes}, forward from 0 skips 1 and gives 2, and forward from 2 wraps to 0.
// An empty list or a `from` out of range gives the page.
std::size_t next_pane(const std::vector<bool>& shows, std::size_t from, KeyAction direction)
{
    const std::size_t count = shows.size();
    if (count == 0 || from >= count)
        return 0;
    const bool forward = direction != KeyAction::PreviousPane;
    for (std::size_t step = 1; step < count; ++step) {
        // `count` is added before `step` is taken away because the type is unsigned: back from 0
        // of 3 is (0 + 3 - 1) % 3 = 2.
        const std::size_t pane = forward ? (from + step) % count : (from + count - step) % count;
        // The page takes the keyboard even when a bar covers it.
        if (pane == 0 || shows[pane])
            return pane;
    }
    // Reached only from the page itself with no bar showing, as any other start meets pane 0 on
    // the way round.
    return from;
}

KeyAction button_action(MouseButton button, Showing showing)
{
    if (showing == Showing::StartPage)
        return KeyAction::None;
    switch (button) {
    case MouseButton::Back:
        return KeyAction::Back;
    case MouseButton::Forward:
        return KeyAction::Forward;
    case MouseButton::Other:
        return KeyAction::None;
    }
    return KeyAction::None;
}

Showing showing(std::string_view uri)
{
    const std::string_view origin = content::local_origin;
    if (!uri.starts_with(origin))
        return Showing::WebApp;
    // The origin itself, or a path, query or fragment after it: not a host
    // that merely begins the same ("zelvani://localhost.example").
    const std::string_view rest = uri.substr(origin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#' ? Showing::StartPage
                                                                                             : Showing::WebApp;
}

bool may_step_to(std::string_view uri)
{
    // The empty check is needed because `showing` counts whatever lacks the local origin as the
    // web app.
    return !uri.empty() && showing(uri) == Showing::WebApp;
}

} // namespace zelvani::windows
