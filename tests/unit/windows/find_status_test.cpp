#include "windows/find_status.h"

#include <gtest/gtest.h>

#include <string>

using namespace zelvani::windows;

// Each case: the matches found, then the steps taken ('n' next, 'p'
// previous), then what the bar says.
TEST(FindPosition, CountsAlongAndWraps)
{
    struct Case {
        const char* name;
        std::uint32_t count;
        std::string steps;
        std::string want;
    };
    const Case cases[] = {
        { "a new search selects the first", 12, "", "1 van 12" },
        { "next moves on", 12, "nn", "3 van 12" },
        { "next wraps to the first", 2, "nn", "1 van 2" },
        { "previous wraps to the last", 12, "p", "12 van 12" },
        { "back and forth", 3, "npp", "3 van 3" },
        { "one match stays one", 1, "nnp", "1 van 1" },
        { "none found", 0, "np", "Niet gevonden" },
        { "too many to count", 1001, "n", "Meer dan 1000" },
        { "exactly the limit still counts", 1000, "p", "1000 van 1000" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FindPosition position;
        position.found(c.count);
        for (const char step : c.steps) {
            if (step == 'n')
                position.next();
            else
                position.previous();
        }
        EXPECT_EQ(position.text(), c.want);
    }
}

TEST(FindPosition, SaysNothingUntilSearchedAndAfterClearing)
{
    FindPosition position;
    EXPECT_EQ(position.text(), "");
    position.next();
    EXPECT_EQ(position.text(), "");
    position.found(4);
    position.next();
    position.clear();
    EXPECT_EQ(position.text(), "");
    position.found(4); // a new search starts at the first again
    EXPECT_EQ(position.text(), "1 van 4");
}
