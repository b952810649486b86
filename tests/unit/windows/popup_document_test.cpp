#include "windows/popup_document.h"

#include "../origins/named_origins.h"

#include <gtest/gtest.h>

using namespace zelvani::windows;
using zelvani::origins::Allowed;
using zelvani::url::Url;

TEST(PopupDocument, OnlyDocumentsOfAnAllowedOriginShow)
{
    Allowed allowed;
    allowed.replace(zelvani::origins::testing::named_origins({ "https://app.example", "https://login.example" }));
    struct Case {
        const char* origin;
        bool shows;
    };
    const Case cases[] = {
        { "https://app.example", true },
        { "https://login.example", true },
        // A frame of another site, or the blank page it wrote into.
        { "https://tickets.example", false },
        { "https://app.example:8443", false },
        { "http://app.example", false },
        // Sandboxed documents and data: pages have no origin of their own.
        { "null", false },
        // The engine gave no answer.
        { "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        EXPECT_EQ(popup_may_show(c.origin, allowed), c.shows);
    }
    EXPECT_FALSE(popup_may_show("null", Allowed {}));
}

TEST(PopupDocument, TheBlankWindowDecidesOnlyWhenOpenedBlank)
{
    EXPECT_EQ(deciding_document(*Url::parse("about:blank")), DecidingDocument::Initial);
    EXPECT_EQ(deciding_document(*Url::parse("https://app.example/app/popup")), DecidingDocument::FirstLoaded);
    EXPECT_EQ(deciding_document(*Url::parse("blob:https://app.example/0b1c")), DecidingDocument::FirstLoaded);
    EXPECT_EQ(deciding_document(*Url::parse("about:srcdoc")), DecidingDocument::FirstLoaded);
}

TEST(PopupDocument, TitledWithTheHostOfTheDocumentsOrigin)
{
    EXPECT_EQ(popup_title("Inloggen", "https://login.example.nl"), "Inloggen \u2014 login.example.nl");
    EXPECT_EQ(popup_title("Pop-up", "http://127.0.0.1:8080"), "Pop-up \u2014 127.0.0.1");
    EXPECT_EQ(popup_title("Pop-up", "http://[::1]:8080"), "Pop-up \u2014 [::1]");
    EXPECT_EQ(popup_title("", "https://login.example.nl"), "login.example.nl");
    EXPECT_EQ(popup_title("Pop-up", ""), "Pop-up");
}
