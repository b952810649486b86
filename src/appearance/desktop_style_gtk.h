#pragma once

#include <memory>

namespace zelvani::appearance {

// Follows the desktop's light or dark style, live: the toolkit's dark
// preference (gtk-application-prefer-dark-theme on the default settings) is
// set from the settings portal's org.freedesktop.appearance color-scheme,
// read at start and followed through its SettingChanged signal, and from the
// GTK theme's name when there is no portal or it has no preference. The
// engine follows that preference in every page's prefers-color-scheme
// without a reload; the shell's own bars and dialogs follow it too. The
// start page keeps its own colours whatever the style. (The engine also
// reads the theme's name itself: a theme named dark keeps pages dark even
// when the portal says light.)
//
// Talks to the portal over a private connection to the session bus, with
// asynchronous calls that complete on the main loop; without a bus or a
// portal, the theme's name decides. Create after the toolkit is
// initialised; following stops when the object goes. Main thread only.
class DesktopStyle {
public:
    DesktopStyle();
    ~DesktopStyle();
    DesktopStyle(const DesktopStyle&) = delete;
    DesktopStyle& operator=(const DesktopStyle&) = delete;

    struct Follower;

private:
    std::shared_ptr<Follower> m_follower;
};

} // namespace zelvani::appearance
