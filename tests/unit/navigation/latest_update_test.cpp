#include "navigation/latest_update.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

using zelvani::navigation::LatestUpdate;

TEST(LatestUpdate, OnlyTheUpdateBegunLastTakesEffectInWhateverOrderTheyFinish)
{
    // "b" begins the next update, "f<n>" has update n finish and "x<n>" fail
    // (its compile puts nothing in place); `in_place` is whose result stands
    // at the end.
    struct Case {
        const char* events;
        std::optional<std::size_t> in_place;
    };
    const Case cases[] = {
        { "b b b f0 f1 f2", 2 },
        { "b b b f2 f1 f0", 2 },
        { "b b b f2 f0 f1", 2 },
        { "b f0 b f1", 1 },
        { "b b f1 f0", 1 },
        // A newer one failing puts back no older one that finishes after
        // it, and leaves one finished before it in place.
        { "b b b x2 f0 f1", {} },
        { "b f0 b x1", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.events);
        LatestUpdate updates;
        std::vector<LatestUpdate::Ticket> tickets;
        std::optional<std::size_t> in_place;
        std::istringstream events(c.events);
        for (std::string event; events >> event;) {
            if (event == "b") {
                tickets.push_back(updates.begin());
                continue;
            }
            const auto index = static_cast<std::size_t>(event[1] - '0');
            if (event[0] == 'f' && updates.is_latest(tickets.at(index)))
                in_place = index;
        }
        EXPECT_EQ(in_place, c.in_place);
    }
}
