/*
 * Tests how the session bus address is chosen: a non-empty address variable is used unchanged,
 * else the runtime directory with /bus appended, else /run/user/ with the user id. A path that is
 * built into an address is percent-escaped first.
 */
#include "support/session_bus_address.h"

#include <gtest/gtest.h>

namespace zelvani::support {
namespace {

TEST(SessionBusAddress, FallBacks)
{
    struct Case {
        std::string name;
        BusEnvironment environment;
        std::string want;
    };
    // Where the runtime directory should win over the uid, the uid is 7 and the directory differs
    // from /run/user/7, so falling through too far would show. Escapes use lower-case hex, so a
    // comma becomes %2c, while slashes stay.
    const Case cases[] = {
        { "the variable wins", { "unix:path=/tmp/b,guid=1", "/run/user/7", 7 }, "unix:path=/tmp/b,guid=1" },
        { "the variable is taken as it is",
          { "unix:abstract=x;tcp:host=h,port=1", std::nullopt, 7 },
          "unix:abstract=x;tcp:host=h,port=1" },
        { "runtime directory", { std::nullopt, "/run/user/1000", 7 }, "unix:path=/run/user/1000/bus" },
        { "empty variable counts as unset", { "", "/run/user/1000", 7 }, "unix:path=/run/user/1000/bus" },
        { "uid fall-back", { std::nullopt, std::nullopt, 1000 }, "unix:path=/run/user/1000/bus" },
        { "empty runtime directory counts as unset", { std::nullopt, "", 0 }, "unix:path=/run/user/0/bus" },
        // Characters that separate keys and addresses must not leak into them.
        { "runtime directory is escaped",
          { std::nullopt, "/tmp/a b,c;d=e%", 7 },
          "unix:path=/tmp/a%20b%2cc%3bd%3de%25/bus" },
        { "non-ASCII bytes are escaped", { std::nullopt, "/tmp/\xC3\xA9", 7 }, "unix:path=/tmp/%c3%a9/bus" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(session_bus_address(c.environment), c.want);
    }
}

} // namespace
} // namespace zelvani::support
