#include "connect/server_base.h"

#include <gtest/gtest.h>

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

TEST(ServerBase, ReadsTheEnvironmentEachTime)
{
    ::unsetenv(server_variable_name);
    EXPECT_EQ(read_server_variable(), std::nullopt);
    ::setenv(server_variable_name, "", 1);
    EXPECT_EQ(read_server_variable(), std::optional<std::string>(""));
    ::setenv(server_variable_name, "http://x/\xff", 1);
    EXPECT_EQ(read_server_variable(), std::optional<std::string>("http://x/\xff"));
    ::unsetenv(server_variable_name);
}

} // namespace
} // namespace zelvani::connect
