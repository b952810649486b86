#include "windows/foreground.h"

#include <gtest/gtest.h>

#include <string>

using namespace zelvani::windows;

namespace {

using Answer = std::expected<bool, int>;
const Answer yes = true;
const Answer no = false;
const Answer fails = std::unexpected(1);

} // namespace

TEST(Foreground, AsksInOrderAndStopsEarly)
{
    struct Case {
        const char* name;
        Answer focused, minimised, visible;
        bool looking;
        std::string asked;
    };
    const Case cases[] = {
        { "in front of the user", yes, no, yes, true, "fmv" },
        { "not focused: nothing else asked", no, yes, no, false, "f" },
        { "focus query fails: not focused", fails, no, yes, false, "f" },
        { "minimised while focused", yes, yes, yes, false, "fm" },
        { "minimised query fails: not minimised", yes, fails, yes, true, "fmv" },
        { "hidden", yes, no, no, false, "fmv" },
        { "visibility query fails: visible", yes, no, fails, true, "fmv" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string asked;
        const WindowStateQueries queries {
            [&] {
                asked += 'f';
                return c.focused;
            },
            [&] {
                asked += 'm';
                return c.minimised;
            },
            [&] {
                asked += 'v';
                return c.visible;
            },
        };
        EXPECT_EQ(user_is_looking(queries), c.looking);
        EXPECT_EQ(asked, c.asked);
    }
}
