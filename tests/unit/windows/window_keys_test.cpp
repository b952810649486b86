#include "windows/window_keys.h"

#include <gtest/gtest.h>

using namespace zelvani::windows;

namespace {

// Designated initializers must follow the declaration order of Modifiers, so moving control after
// shift or alt there stops these from compiling. Members left out keep their defaults.
constexpr Modifiers none {};
constexpr Modifiers ctrl { .control = true };
constexpr Modifiers shift { .shift = true };
constexpr Modifiers ctrl_shift { .control = true, .shift = true };
constexpr Modifiers alt { .alt = true };
constexpr Modifiers ctrl_alt { .control = true, .alt = true };

} // namespace

TEST(WindowKeys, WhatEachKeyDoes)
{
    struct Case {
        const char* name;
        Key key;
        Modifiers modifiers;
        WindowKind kind;
        Showing showing;
        KeyAction want;
    };
    constexpr auto main = WindowKind::Main;
    constexpr auto popup = WindowKind::Popup;
    constexpr auto app = Showing::WebApp;
    constexpr auto start = Showing::StartPage;
    // Modifiers must match exactly, so an extra one changes or cancels the action: Left alone
    // gives None, Alt+Left gives Back, and Ctrl+Alt+Left gives None again. The window kind matters
    // for Ctrl+W, which quits from main but closes just the pop-up, while Ctrl+Q quits from
    // either.
    const Case cases[] = {
        { "F5 reloads", Key::F5, none, main, app, KeyAction::Reload },
        { "Ctrl+R reloads", Key::R, ctrl, main, app, KeyAction::Reload },
        { "Shift+F5 skips the cache", Key::F5, shift, main, app, KeyAction::ReloadBypassingCache },
        { "Ctrl+Shift+R skips the cache", Key::R, ctrl_shift, main, app, KeyAction::ReloadBypassingCache },
        { "a plain R is typing", Key::R, none, main, app, KeyAction::None },
        { "Ctrl+Alt+F5 is no reload", Key::F5, ctrl_alt, main, app, KeyAction::None },
        { "Alt+Left goes back", Key::Left, alt, main, app, KeyAction::Back },
        { "Alt+Right goes forward", Key::Right, alt, main, app, KeyAction::Forward },
        { "a plain arrow is the page's", Key::Left, none, main, app, KeyAction::None },
        { "Ctrl+Alt+Left is the desktop's", Key::Left, ctrl_alt, main, app, KeyAction::None },
        { "Ctrl+F finds", Key::F, ctrl, main, app, KeyAction::OpenFind },
        { "Ctrl+G finds the next", Key::G, ctrl, main, app, KeyAction::FindNext },
        { "Ctrl+Shift+G finds the previous", Key::G, ctrl_shift, main, app, KeyAction::FindPrevious },
        { "F3 finds the next", Key::F3, none, main, app, KeyAction::FindNext },
        { "Shift+F3 finds the previous", Key::F3, shift, main, app, KeyAction::FindPrevious },
        { "Ctrl+P prints", Key::P, ctrl, main, app, KeyAction::Print },
        { "Ctrl+Shift+P is not print", Key::P, ctrl_shift, main, app, KeyAction::None },
        { "Ctrl+W in main ends the program", Key::W, ctrl, main, app, KeyAction::Quit },
        { "Ctrl+Q in main ends the program", Key::Q, ctrl, main, app, KeyAction::Quit },
        { "Ctrl+W in a pop-up closes only it", Key::W, ctrl, popup, app, KeyAction::CloseWindow },
        { "Ctrl+Q in a pop-up ends the program", Key::Q, ctrl, popup, app, KeyAction::Quit },
        { "keys in a pop-up as in main", Key::F, ctrl, popup, app, KeyAction::OpenFind },
        { "other keys are the page's", Key::Other, ctrl, main, app, KeyAction::None },
        // On the start page the reload keys retry, and only closing works besides.
        { "start page: F5 retries", Key::F5, none, main, start, KeyAction::Retry },
        { "start page: Ctrl+R retries", Key::R, ctrl, main, start, KeyAction::Retry },
        { "start page: Shift+F5 retries", Key::F5, shift, main, start, KeyAction::Retry },
        { "start page: Ctrl+Q still closes", Key::Q, ctrl, main, start, KeyAction::Quit },
        { "start page: no back", Key::Left, alt, main, start, KeyAction::None },
        { "start page: no find", Key::F, ctrl, main, start, KeyAction::None },
        { "start page: no print", Key::P, ctrl, main, start, KeyAction::None },
        { "start page: no find next", Key::F3, none, main, start, KeyAction::None },
    };
    for (const auto& c : cases) {
        // Names the row in a failure message; EXPECT_EQ then lets the remaining rows run.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(key_action(c.key, c.modifiers, c.kind, c.showing), c.want);
    }
}

TEST(WindowKeys, OnlyHistoryAndClosingAreTakenBeforeThePage)
{
    // A web app that binds F5 or Ctrl+F keeps them; no page keeps the keys
    // that close its window.
    const KeyAction taken[] = { KeyAction::Back, KeyAction::Forward, KeyAction::CloseWindow, KeyAction::Quit };
    const KeyAction left[] = { KeyAction::None,         KeyAction::Reload,   KeyAction::ReloadBypassingCache,
                               KeyAction::Retry,        KeyAction::OpenFind, KeyAction::FindNext,
                               KeyAction::FindPrevious, KeyAction::Print };
    for (const KeyAction action : taken)
        EXPECT_TRUE(taken_before_page(action)) << static_cast<int>(action);
    for (const KeyAction action : left)
        EXPECT_FALSE(taken_before_page(action)) << static_cast<int>(action);
}

TEST(WindowKeys, MouseButtons)
{
    // The side buttons give the same actions as Alt+Left and Alt+Right, and the start page ignores
    // Back here as it does for the key.
    EXPECT_EQ(button_action(MouseButton::Back, Showing::WebApp), KeyAction::Back);
    EXPECT_EQ(button_action(MouseButton::Forward, Showing::WebApp), KeyAction::Forward);
    EXPECT_EQ(button_action(MouseButton::Other, Showing::WebApp), KeyAction::None);
    EXPECT_EQ(button_action(MouseButton::Back, Showing::StartPage), KeyAction::None);
}

TEST(WindowKeys, HistoryNeverStepsOntoTheStartPage)
{
    struct Case {
        const char* uri;
        bool may;
    };
    const Case cases[] = {
        { "zelvani://localhost", false },
        { "zelvani://localhost/", false },
        { "zelvani://localhost/?retry=unreachable", false },
        { "zelvani://localhost#top", false },
        { "zelvani://localhost.example/", true }, // another host, whatever it begins with
        { "http://127.0.0.1:8080/app/", true },
        { "https://zelvani.example/app/rooster", true },
        { "", false }, // no item at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(may_step_to(c.uri), c.may);
    }
}

TEST(WindowKeys, F6GoesRoundThePageAndTheBarsThatShowBeforeThePageSeesIt)
{
    EXPECT_EQ(key_action(Key::F6, none, WindowKind::Main, Showing::WebApp), KeyAction::NextPane);
    EXPECT_EQ(key_action(Key::F6, shift, WindowKind::Popup, Showing::WebApp), KeyAction::PreviousPane);
    // A download's bar may show over the start page.
    EXPECT_EQ(key_action(Key::F6, none, WindowKind::Main, Showing::StartPage), KeyAction::NextPane);
    EXPECT_EQ(key_action(Key::F6, ctrl, WindowKind::Main, Showing::WebApp), KeyAction::None);
    EXPECT_TRUE(taken_before_page(KeyAction::NextPane));
    EXPECT_TRUE(taken_before_page(KeyAction::PreviousPane));

    struct Case {
        const char* name;
        std::vector<bool> shows; // the page first, then the bars in the order they sit
        std::size_t from;
        KeyAction direction;
        std::size_t want;
    };
    constexpr auto next = KeyAction::NextPane;
    constexpr auto previous = KeyAction::PreviousPane;
    const Case cases[] = {
        { "from the page to the first bar that shows", { true, false, true, true }, 0, next, 2 },
        { "on to the next that shows", { true, true, false, true }, 1, next, 3 },
        { "from the last bar back to the page", { true, true, false, true }, 3, next, 0 },
        { "back from the page to the last bar that shows", { true, true, true, false }, 0, previous, 2 },
        { "back from the first bar to the page", { true, true, true, false }, 1, previous, 0 },
        { "no bar shows: the keyboard stays", { true, false, false }, 0, next, 0 },
        { "from a bar gone from sight", { true, false, true }, 1, next, 2 },
        { "the keyboard elsewhere goes to the page", { true, true }, 5, next, 0 },
        { "a window without panes", {}, 0, next, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(next_pane(c.shows, c.from, c.direction), c.want) << c.name;
}
