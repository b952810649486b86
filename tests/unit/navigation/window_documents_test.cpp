#include "navigation/window_documents.h"

#include "navigation_test_urls.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace zelvani::navigation;
using namespace zelvani::navigation::testing;
using zelvani::origins::Allowed;
using zelvani::origins::Origin;

TEST(WindowDocuments, EachWindowShowsDocumentsOfItsOwnOriginsAlone)
{
    Allowed allowed;
    connect_with_issuer(allowed);
    struct Case {
        const char* origin;
        bool main;
        bool popup;
    };
    const Case cases[] = {
        { "https://app.example", true, true },
        { "https://login.example", true, true },
        // The start page, in window `main` alone.
        { "zelvani://localhost", true, false },
        { "http://zelvani.localhost:8080", true, false },
        // A frame of another site, or the page it made.
        { "https://tickets.example", false, false },
        { "https://app.example:8443", false, false },
        { "http://app.example", false, false },
        { "https://app.example.evil", false, false },
        { "zelvani://elsewhere", false, false },
        // A top-level blank page, a data: page, a sandboxed document.
        { "null", false, false },
        // The engine gave no answer.
        { "", false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        // As the engine tells it.
        const auto origin = Origin::parse(c.origin);
        EXPECT_EQ(window_may_show(ShowingWindow::Main, origin, allowed), c.main);
        EXPECT_EQ(window_may_show(ShowingWindow::Popup, origin, allowed), c.popup);
    }
    EXPECT_FALSE(window_may_show(ShowingWindow::Main, Origin::parse("null"), Allowed {}));
}

// What origin each address gives is the origin type's (origin_test.cpp);
// here, which addresses say it at all.
TEST(WindowDocuments, AnAddressFixesTheOriginOfAllButBlankPages)
{
    struct Case {
        const char* address;
        bool tells;
    };
    const Case cases[] = {
        { "https://app.example/app/", true },
        { "zelvani://localhost/?retry=unreachable", true },
        { "zelvani://elsewhere/", true },
        { "blob:https://tickets.example/0b1c", true },
        { "blob:null/0b1c", true },
        { "data:text/html,<input type=password>", true },
        // Whoever made it gave it its origin.
        { "about:blank", false },
        { "about:srcdoc", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(address_tells_origin(parsed(c.address)), c.tells);
    }
}
