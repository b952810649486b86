/*
 * Checks how an application address and an optional issuer become a list of allowed origins. Each
 * case parses the address first, hands the parsed URL and the raw issuer text to allowed_origins,
 * and compares the serialised origins in order, application first. An issuer that does not qualify
 * is left out without an error, so the list then holds the application alone.
 */
#include "connect/allowed_origins.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zelvani::connect {
namespace {

TEST(AllowedOrigins, FromApplicationAndIssuer)
{
    struct Case {
        std::string app_address;
        std::optional<std::string> issuer;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        { "https://app.example/app/", std::nullopt, { "https://app.example" } },
        { "https://app.example/prefix/app/", std::nullopt, { "https://app.example" } },
        { "http://127.0.0.1:8080/app/", std::nullopt, { "http://127.0.0.1:8080" } },
        { "https://app.example:443/app/", std::nullopt, { "https://app.example" } },
        { "https://user:pw@app.example/app/", std::nullopt, { "https://app.example" } },
        { "https://[::1]:8443/app/", std::nullopt, { "https://[::1]:8443" } },
        { "https://APP.example/app/", std::nullopt, { "https://app.example" } },
        { "https://app.example/app/",
          "https://id.example/realms/zelvani",
          { "https://app.example", "https://id.example" } },
        { "https://app.example/app/",
          "https://id.example:8443/x?y#z",
          { "https://app.example", "https://id.example:8443" } },
        { "https://app.example/app/", "https://u:p@id.example/", { "https://app.example", "https://id.example" } },
        { "https://app.example/app/", "https://app.example/auth", { "https://app.example", "https://app.example" } },
        { "https://app.example/app/", "http://id.example/", { "https://app.example" } },
        { "https://app.example/app/", "HTTPS://id.example/", { "https://app.example", "https://id.example" } },
        { "https://app.example/app/", "wss://id.example/", { "https://app.example" } },
        { "https://app.example/app/", "/relative", { "https://app.example" } },
        { "https://app.example/app/", "https://", { "https://app.example" } },
        { "https://app.example/app/", "", { "https://app.example" } },
        { "https://app.example/app/", "not a url", { "https://app.example" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.app_address + " " + c.issuer.value_or("<none>"));
        const auto app = url::Url::parse(c.app_address);
        ASSERT_TRUE(app) << app.error();
        std::vector<std::string> got;
        for (const auto& origin : allowed_origins(*app, c.issuer))
            got.push_back(origin.serialisation());
        // Vectors compare by length and order, so an issuer on the application's own origin must
        // appear as a second, equal entry.
        EXPECT_EQ(got, c.want);
    }
}

} // namespace
} // namespace zelvani::connect
