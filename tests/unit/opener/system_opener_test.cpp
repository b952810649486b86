/*
 * Checks that open_with_default_handler offers its launchers one by one to a start function, stops
 * at the first that starts, and returns false when none does.
 */
#include "opener/system_opener.h"

#include <gtest/gtest.h>

using namespace zelvani::opener;

TEST(SystemOpener, TriesLaunchersInTurnUntilOneStarts)
{
    std::vector<std::vector<std::string>> tried;
    const auto start_third = [&](const std::vector<std::string>& argv) {
        tried.push_back(argv);
        return tried.size() == 3;
    };
    // The spaces, quotes and semicolon would split this URL if it passed through a shell.
    const std::string url = "https://example.org/a b?x='1';rm -rf /";
    EXPECT_TRUE(open_with_default_handler(url, start_third));
    const std::vector<std::vector<std::string>> want = { { "xdg-open", url },
                                                         { "gio", "open", url },
                                                         { "gnome-open", url } };
    EXPECT_EQ(tried, want); // the URL is always one argument of its own
}

TEST(SystemOpener, ReportsWhenNoLauncherStarts)
{
    int tries = 0;
    // The comma operator counts the try, then returns false, so the whole list is walked.
    EXPECT_FALSE(open_with_default_handler("mailto:a@example.org", [&](const auto&) { return ++tries, false; }));
    EXPECT_EQ(tries, 4);
}
