#include "navigation/connect_navigation.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zelvani::navigation;

TEST(ConnectNavigation, RetryStateWhenItEndsAnywhereButInTheWindow)
{
    using enum NavigationEnd;
    struct Case {
        const char* name;
        bool started;
        std::vector<NavigationEnd> ends;
        std::vector<bool> want;
    };
    const Case cases[] = {
        { "the web app shows", true, { Committed }, { false } },
        { "handed to the desktop", true, { HandedOver }, { true } },
        { "refused by the policy", true, { Refused }, { true } },
        { "failed before showing", true, { Failed }, { true } },
        // A refused response is reported again as a failed load: one retry page.
        { "refused, then failed", true, { Refused, Failed }, { true, false } },
        { "replaced, then the replacement shows", true, { Cancelled, Committed }, { false, false } },
        { "replaced, then the replacement fails", true, { Cancelled, Failed }, { false, true } },
        // Once shown, later navigations of the web app are none of its business.
        { "shown, then a later one fails", true, { Committed, Failed, HandedOver }, { false, false, false } },
        { "nothing asked for", false, { HandedOver, Failed }, { false, false } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectNavigation navigation;
        if (c.started)
            navigation.started();
        std::vector<bool> got;
        for (NavigationEnd end : c.ends)
            got.push_back(navigation.must_show_retry(end));
        EXPECT_EQ(got, c.want);
    }
}

TEST(ConnectNavigation, EachRetryWaitsAfresh)
{
    ConnectNavigation navigation;
    navigation.started();
    EXPECT_TRUE(navigation.must_show_retry(NavigationEnd::HandedOver));
    navigation.started();
    EXPECT_TRUE(navigation.must_show_retry(NavigationEnd::Failed));
}
