#include "connect/basic_auth.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvani::connect {
namespace {

TEST(BasicAuth, EncodesUserColonPassword)
{
    struct Case {
        std::string user;
        std::string password;
        std::string want;
    };
    const Case cases[] = {
        { "Aladdin", "open sesame", "Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==" }, // RFC 7617's example
        { "", "", "Basic Og==" },
        { "a", "", "Basic YTo=" },  // two padding characters
        { "ab", "", "Basic YWI6" }, // none
        { "", "pw", "Basic OnB3" },
        { "us:er", "p:w", "Basic dXM6ZXI6cDp3" },                   // colons are not escaped
        { "\xc3\xa9", std::string("\0\xff", 2), "Basic w6k6AP8=" }, // bytes pass as they are
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        EXPECT_EQ(basic_authorization(c.user, c.password), c.want);
    }
}

} // namespace
} // namespace zelvani::connect
