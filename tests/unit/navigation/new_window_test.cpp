#include "navigation/new_window.h"

#include "navigation_test_urls.h"

#include <gtest/gtest.h>

using namespace zelvani::navigation;
using zelvani::navigation::testing::connect_with_issuer;
using zelvani::navigation::testing::parsed;
using zelvani::origins::Allowed;

TEST(NewWindow, WhereEachRequestGoes)
{
    Allowed connected;
    connect_with_issuer(connected);
    const Allowed nothing;
    struct Case {
        std::string_view url;
        RequestMethod method;
        const Allowed& allowed;
        NewWindowAction want;
    };
    using enum NewWindowAction;
    const Case cases[] = {
        // The web app's own pages and its sign-in issuer's: a pop-up.
        { "https://app.example/app/print", RequestMethod::Get, connected, OpenPopup },
        { "https://login.example/authorize?client_id=zelvani", RequestMethod::Get, connected, OpenPopup },
        { "https://app.example/app/form", RequestMethod::Other, connected, OpenPopup },
        { "about:blank", RequestMethod::Get, nothing, OpenPopup },
        // A blob the web app made has the web app's origin.
        { "blob:https://app.example/1b2c", RequestMethod::Get, connected, OpenPopup },
        { "blob:https://bond.example/1b2c", RequestMethod::Get, connected, OpenNothing },
        // Other sites, mail and telephone: the desktop, for an address alone.
        { "https://bond.example/wedstrijden?ronde=3", RequestMethod::Get, connected, OpenExternally },
        { "https://app.example/app/", RequestMethod::Get, nothing, OpenExternally },
        { "http://app.example/app/", RequestMethod::Get, connected, OpenExternally },
        { "https://app.example:8443/", RequestMethod::Get, connected, OpenExternally },
        { "mailto:secretaris@club.example", RequestMethod::Get, connected, OpenExternally },
        { "tel:+31201234567", RequestMethod::Get, connected, OpenExternally },
        { "https://bond.example/inschrijven", RequestMethod::Other, connected, OpenNothing },
        // Nothing else opens anything, local content included.
        { "about:srcdoc", RequestMethod::Get, connected, OpenNothing },
        { "data:text/html,<p>hi</p>", RequestMethod::Get, connected, OpenNothing },
        { "zelvani://localhost/", RequestMethod::Get, connected, OpenNothing },
        { "file:///etc/passwd", RequestMethod::Get, connected, OpenNothing },
        { "javascript:alert(1)", RequestMethod::Get, connected, OpenNothing },
        { "ftp://bond.example/", RequestMethod::Get, connected, OpenNothing },
        { "zelvani-other://x", RequestMethod::Get, connected, OpenNothing },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(decide_new_window(parsed(c.url), c.method, c.allowed), c.want);
    }
}

TEST(NewWindow, WhichLinkClicksAskForOne)
{
    struct Case {
        LinkClick click;
        bool want;
    };
    const Case cases[] = {
        { { .button = 1 }, false },
        { { .button = 1, .ctrl = true }, true },
        { { .button = 1, .shift = true }, true },
        { { .button = 2 }, true },
        { { .button = 3 }, false },
        { { .button = 3, .ctrl = true }, false },
        { { .button = 0 }, false }, // a script's navigation, not a click
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.click.button << c.click.ctrl << c.click.shift);
        EXPECT_EQ(asks_for_new_window(c.click), c.want);
    }
}
