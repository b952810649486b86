#include "navigation/window_documents.h"

#include "navigation_test_urls.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace zelvani::navigation;
using namespace zelvani::navigation::testing;
using zelvani::connect::Allowed;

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
        EXPECT_EQ(window_may_show(ShowingWindow::Main, c.origin, allowed), c.main);
        EXPECT_EQ(window_may_show(ShowingWindow::Popup, c.origin, allowed), c.popup);
    }
    EXPECT_FALSE(window_may_show(ShowingWindow::Main, "null", Allowed {}));
}

TEST(WindowDocuments, AnAddressFixesTheOriginOfAllButBlankPages)
{
    struct Case {
        const char* address;
        std::optional<std::string> origin;
    };
    const Case cases[] = {
        { "https://app.example/app/", "https://app.example" },
        { "https://user:secret@app.example:443/app/", "https://app.example" },
        { "http://[::1]:8080/app/", "http://[::1]:8080" },
        { "zelvani://localhost/?retry=unreachable", "zelvani://localhost" },
        { "zelvani://elsewhere/", "null" },
        // A blob's maker's origin is written into its address.
        { "blob:https://app.example/0b1c", "https://app.example" },
        { "blob:https://tickets.example/0b1c", "https://tickets.example" },
        { "blob:null/0b1c", "null" },
        { "data:text/html,<input type=password>", "null" },
        // Whoever made it gave it its origin.
        { "about:blank", std::nullopt },
        { "about:srcdoc", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(origin_by_address(parsed(c.address)), c.origin);
    }
}
