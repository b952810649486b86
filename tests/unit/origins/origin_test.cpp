#include "origins/origin.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using zelvani::origins::Origin;

namespace {

std::optional<std::string> serialisation_of(std::optional<Origin> origin)
{
    return origin ? std::optional(origin->serialisation()) : std::nullopt;
}

} // namespace

TEST(Origin, OfAnAddressIsItsTupleOriginOrNone)
{
    struct Case {
        const char* address;
        std::optional<std::string> want;
        const char* hostname = "";
    };
    const Case cases[] = {
        { "https://zelvani.example/app/?x#y", "https://zelvani.example", "zelvani.example" },
        { "http://127.0.0.1:8080/app/", "http://127.0.0.1:8080", "127.0.0.1" },
        // The default port is no port; any other is part of the origin.
        { "https://zelvani.example:443/", "https://zelvani.example", "zelvani.example" },
        { "http://zelvani.example:80/", "http://zelvani.example", "zelvani.example" },
        { "https://zelvani.example:8443/", "https://zelvani.example:8443", "zelvani.example" },
        { "http://[::1]:8080/app/", "http://[::1]:8080", "[::1]" },
        { "https://user:secret@zelvani.example/app/", "https://zelvani.example", "zelvani.example" },
        { "https://ZELVANI.example/", "https://zelvani.example", "zelvani.example" },
        { "wss://zelvani.example/socket", "wss://zelvani.example", "zelvani.example" },
        // A blob's maker's origin is written into its address.
        { "blob:https://zelvani.example/1234", "https://zelvani.example", "zelvani.example" },
        { "blob:http://127.0.0.1:8080/1234", "http://127.0.0.1:8080", "127.0.0.1" },
        // The start page's, on the local scheme's one host.
        { "zelvani://localhost/?retry=unreachable", "zelvani://localhost", "localhost" },
        // Opaque: each is an origin of its own, though all serialise as "null".
        { "blob:null/1234", std::nullopt },
        { "blob:data:text/html,x", std::nullopt },
        { "blob:file:///home/user/page.html", std::nullopt },
        { "blob:wss://zelvani.example/1234", std::nullopt },
        { "data:text/html,<p>hoi", std::nullopt },
        { "about:blank", std::nullopt },
        { "about:srcdoc", std::nullopt },
        { "file:///home/user/page.html", std::nullopt },
        { "zelvani://elsewhere/", std::nullopt },
        { "zelvani:/no-host", std::nullopt },
        { "mailto:a@zelvani.example", std::nullopt },
        { "", std::nullopt },
        { "not an address", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        const auto origin = Origin::of_address(c.address);
        EXPECT_EQ(serialisation_of(origin), c.want);
        if (origin) {
            EXPECT_EQ(origin->hostname(), c.hostname);
        }
    }
}

// What the engine tells of a document's origin, or a file keeps, names one
// only in the form the origin itself writes.
TEST(Origin, ParsedOnlyFromItsOwnSerialisation)
{
    struct Case {
        const char* text;
        bool names_one;
    };
    const Case cases[] = {
        { "https://zelvani.example", true },
        { "https://zelvani.example:8443", true },
        { "http://[::1]:8080", true },
        { "zelvani://localhost", true },
        { "null", false },
        { "", false },
        { "https://zelvani.example/", false },
        { "https://zelvani.example/app/", false },
        { "https://Zelvani.example", false },
        { "https://zelvani.example:443", false },
        { "https://user@zelvani.example", false },
        { "blob:https://zelvani.example/1234", false },
        { "zelvani://elsewhere", false },
        { "data:text/plain,x", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto origin = Origin::parse(c.text);
        EXPECT_EQ(origin.has_value(), c.names_one);
        if (origin) {
            EXPECT_EQ(origin->serialisation(), c.text);
        }
    }
}

TEST(Origin, OneOriginHoweverItsAddressIsWritten)
{
    EXPECT_EQ(Origin::of_address("https://u:p@zelvani.example:443/a"), Origin::of_address("https://zelvani.example/b"));
    EXPECT_EQ(Origin::of_address("blob:https://zelvani.example/1234"), Origin::parse("https://zelvani.example"));
    EXPECT_NE(Origin::of_address("https://zelvani.example:8443/"), Origin::of_address("https://zelvani.example/"));
    EXPECT_NE(Origin::of_address("http://zelvani.example/"), Origin::of_address("https://zelvani.example/"));
}
