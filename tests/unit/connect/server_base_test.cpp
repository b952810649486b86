#include "connect/server_base.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace zelvani::connect {
namespace {

constexpr std::string_view builtin_base = "https://default.example";

TEST(ServerBase, FromVariable)
{
    struct Case {
        std::optional<std::string> variable;
        std::string want;
    };
    const Case cases[] = {
        { std::nullopt, "https://default.example" },
        { std::string("\xff\xfe"), "https://default.example" },      // not UTF-8
        { std::string("http://h/\xc3"), "https://default.example" }, // truncated sequence
        { std::string(""), "" },                                     // set but empty: no fallback
        { std::string("///"), "" },
        { std::string("http://127.0.0.1:8080///"), "http://127.0.0.1:8080" },
        { std::string("https://h.example/prefix/"), "https://h.example/prefix" },
        { std::string("https://h.example/a//b//"), "https://h.example/a//b" }, // inner slashes stay
        { std::string(" HTTPS://H.example/ "), " HTTPS://H.example/ " },       // no trimming, no case change
        { std::string("https://h.example/\\"), "https://h.example/\\" },       // only "/" is stripped
        { std::string("http://caf\xc3\xa9.example/"), "http://caf\xc3\xa9.example" },
        { std::string("not a url"), "not a url" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variable.value_or("<unset>"));
        EXPECT_EQ(server_base_from(c.variable, builtin_base), c.want);
    }
}

// Taken as it is, set but empty and not UTF-8 included (server_base_from
// judges those), and gone from the environment children inherit.
TEST(ServerBase, TakesTheVariableOutOfTheEnvironment)
{
    ::unsetenv(server_variable_name);
    EXPECT_EQ(take_server_variable(), std::nullopt);
    for (const char* value : { "", "http://x/\xff", "http://user:secret@127.0.0.1:8080" }) {
        SCOPED_TRACE(value);
        ::setenv(server_variable_name, value, 1);
        EXPECT_EQ(take_server_variable(), std::optional<std::string>(value));
        EXPECT_EQ(std::getenv(server_variable_name), nullptr);
        EXPECT_EQ(take_server_variable(), std::nullopt);
    }
}

} // namespace
} // namespace zelvani::connect
