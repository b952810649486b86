#include "check_helpers.h"

#include <curl/curl.h>
#include <sys/resource.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zelvani::connect {
namespace {

using namespace testing;

// A check either succeeds (no failure expected) or fails for the named reason.
void expect_outcome(const std::expected<std::string, CheckFailure>& result, std::optional<CheckFailureKind> failure)
{
    if (failure) {
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, *failure) << result.error().detail;
    } else {
        EXPECT_TRUE(result) << result.error().detail;
    }
}

TEST_F(ServerCheck, SendsExactlyTheAgreedRequest)
{
    server->answer_config({ { "body", R"({"ok":true})" } });
    EXPECT_EQ(check(config_address()), R"({"ok":true})");

    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at("request_line"), "GET /api/config HTTP/1.1");
    const Headers want = {
        { "host", "127.0.0.1:" + std::to_string(server->port()) },
        { "user-agent", std::string("curl/") + curl_version_info(CURLVERSION_NOW)->version },
        { "accept", "*/*" },
        { "accept-encoding", "gzip" },
    };
    EXPECT_EQ(headers_of(requests[0]), want);
}

TEST_F(ServerCheck, BasicAuthorisationOnlyFromUserInformation)
{
    struct Case {
        std::string userinfo; // as written before the host
        std::optional<std::string> want;
    };
    const Case cases[] = {
        { "", std::nullopt },
        { "user:pass@", "Basic dXNlcjpwYXNz" },            // user:pass
        { "user@", "Basic dXNlcjo=" },                     // user:
        { "user:@", "Basic dXNlcjo=" },                    // user:
        { ":pw@", "Basic OnB3" },                          // :pw
        { "us%40er:p%3Ass:w@", "Basic dXNAZXI6cDpzczp3" }, // escapes are decoded: us@er:p:ss:w
        { "us er:p\xc3\xa9@", "Basic dXMgZXI6cMOp" },      // encoded by the parser, sent as UTF-8
        { "a@b:c@", "Basic YUBiOmM=" },                    // the last "@" ends the user information
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userinfo);
        server->answer_config({ { "status", 200 } });
        const std::string address = "http://" + c.userinfo + "127.0.0.1:" + std::to_string(server->port())
            + "/api/config";
        ASSERT_TRUE(check(address));
        const auto requests = server->requests();
        EXPECT_EQ(header(requests.back(), "authorization"), c.want);
        // The credentials travel in the header, never in the request target.
        EXPECT_EQ(requests.back().at("request_line"), "GET /api/config HTTP/1.1");
    }
}

TEST_F(ServerCheck, CredentialsStayWithTheirOrigin)
{
    auto other = FakeServer::start();
    ASSERT_TRUE(other) << other.error();
    (*other)->set_plan({ { "fallback", { { "status", 200 } } } });
    server->set_plan({ { "routes",
                         { { "/api/config", redirect(302, "same-origin") },
                           { "/api/same-origin", redirect(307, (*other)->base("localhost") + "/elsewhere") } } } });

    ASSERT_TRUE(check("http://user:pass@127.0.0.1:" + std::to_string(server->port()) + "/api/config"));
    const auto own = server->requests();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(header(own[0], "authorization"), "Basic dXNlcjpwYXNz");
    EXPECT_EQ(header(own[1], "authorization"), "Basic dXNlcjpwYXNz");
    const auto foreign = (*other)->requests();
    ASSERT_EQ(foreign.size(), 1u);
    EXPECT_EQ(header(foreign[0], "authorization"), std::nullopt);
    EXPECT_EQ(header(foreign[0], "host"), "localhost:" + std::to_string((*other)->port()));
}

TEST_F(ServerCheck, FinalStatus)
{
    struct Case {
        Json answer;
        std::optional<CheckFailureKind> failure;
    };
    const Case cases[] = {
        { { { "status", 200 }, { "body", "x" } }, std::nullopt },
        { { { "status", 204 } }, std::nullopt },
        { { { "status", 299 } }, std::nullopt },
        { { { "status", 300 }, { "headers", { { "Location", "/api/config" } } } },
          std::nullopt },                        // 300 is never followed
        { { { "status", 301 } }, std::nullopt }, // 3xx without Location
        { { { "status", 302 } }, std::nullopt },
        { { { "status", 304 } }, std::nullopt },
        { { { "status", 305 }, { "headers", { { "Location", "/api/config" } } } }, std::nullopt },
        { { { "status", 399 } }, std::nullopt },
        { { { "status", 400 } }, CheckFailureKind::ErrorStatus },
        { { { "status", 401 }, { "headers", { { "WWW-Authenticate", "Basic realm=\"z\"" } } } },
          CheckFailureKind::ErrorStatus },
        { { { "status", 404 } }, CheckFailureKind::ErrorStatus },
        { { { "status", 500 } }, CheckFailureKind::ErrorStatus },
        { { { "status", 599 } }, CheckFailureKind::ErrorStatus },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        server->answer_config(c.answer);
        const auto result = check(config_address());
        expect_outcome(result, c.failure);
    }
    EXPECT_EQ(server->requests().size(), std::size(cases)) << "a final answer must not be requested again";
}

TEST_F(ServerCheck, Redirects)
{
    // Four hops /api/config → /1 → … → /4, each with the given status; then
    // the answer at /4.
    struct Case {
        std::vector<int> statuses;
        Json last;
        std::optional<CheckFailureKind> failure;
    };
    const Case cases[] = {
        { { 301, 302, 303, 307 }, { { "status", 200 }, { "body", "end" } }, std::nullopt },
        { { 308, 308, 308, 308 }, { { "status", 204 } }, std::nullopt },
        { { 302, 302, 302 }, redirect(302, "/5"), std::nullopt }, // four redirects, /5 answers 200
        { { 302, 302, 302, 302 }, redirect(302, "/5"), CheckFailureKind::TooManyRedirects },
        { { 302, 302, 302, 302 }, { { "status", 300 } }, CheckFailureKind::TooManyRedirects },
        { { 302, 302, 302, 302 }, { { "status", 304 } }, CheckFailureKind::TooManyRedirects },
        { { 302, 302, 302, 302 }, { { "status", 398 } }, CheckFailureKind::TooManyRedirects },
        { { 302, 302, 302, 302 }, { { "status", 399 } }, std::nullopt },
        { { 302, 302, 302, 302 }, { { "status", 404 } }, CheckFailureKind::ErrorStatus },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.statuses) + " then " + c.last.dump());
        Json routes = { { "/5", { { "status", 200 } } } };
        std::string from = "/api/config";
        for (std::size_t i = 0; i < c.statuses.size(); ++i) {
            const std::string to = "/" + std::to_string(i + 1);
            routes[from] = redirect(c.statuses[i], to);
            from = to;
        }
        routes[from] = c.last;
        server->set_plan({ { "routes", routes } });
        const auto before = server->requests().size();

        const auto result = check(config_address());
        expect_outcome(result, c.failure);
        const auto requests = server->requests();
        for (auto i = before; i < requests.size(); ++i)
            EXPECT_TRUE(requests[i].at("request_line").get<std::string>().starts_with("GET "))
                << "redirects are followed with GET";
        EXPECT_LE(requests.size() - before, 5u);
    }
}

TEST_F(ServerCheck, LocationResolvesAgainstTheCurrentAddress)
{
    auto other = FakeServer::start();
    ASSERT_TRUE(other) << other.error();
    (*other)->set_plan({ { "routes", { { "/there/x?q=1", { { "status", 200 }, { "body", "arrived" } } } } } });
    server->set_plan(
        { { "routes",
            { { "/api/config", redirect(301, "deeper/./a?ignored#frag") },
              { "/api/deeper/a?ignored", redirect(302, "../b") },
              { "/api/b", redirect(303, "//localhost:" + std::to_string((*other)->port()) + "/there/x?q=1") } } } });
    EXPECT_EQ(check(config_address()), "arrived");
    std::vector<std::string> paths;
    for (const auto& request : server->requests())
        paths.push_back(request.at("path"));
    EXPECT_EQ(paths, (std::vector<std::string> { "/api/config", "/api/deeper/a?ignored", "/api/b" }));
}

TEST_F(ServerCheck, UnusableLocationFails)
{
    for (const std::string location : { "http://[::1", "http://h:99999/", "ftp://127.0.0.1/", "file:///etc/passwd",
                                        "data:text/plain,x", "javascript:alert(1)" }) {
        SCOPED_TRACE(location);
        server->answer_config(redirect(302, location));
        const auto result = check(config_address());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, CheckFailureKind::BadRedirect) << result.error().detail;
    }
}

TEST_F(ServerCheck, OnlyHttpAndHttpsAddresses)
{
    for (const std::string address :
         { "file:///etc/hostname", "ftp://127.0.0.1/api/config", "data:,{}", "ws://127.0.0.1/" }) {
        SCOPED_TRACE(address);
        const auto result = check(address);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, CheckFailureKind::UnusableAddress);
    }
}

TEST_F(ServerCheck, NothingListensIsATransportFailure)
{
    const std::string address = server->base() + "/api/config";
    server.reset(); // the port is now closed
    const auto result = check(address);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, CheckFailureKind::Transport) << result.error().detail;
}

TEST_F(ServerCheck, BodyCapAfterDecoding)
{
    constexpr int cap = 10 * 1024 * 1024;
    static_assert(cap == max_body_bytes);
    struct Case {
        int count;
        bool gzip;
        bool accepted;
    };
    const Case cases[] = {
        { cap, false, true },
        { cap + 1, false, false },
        { cap, true, true },
        { cap + 1, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << (c.gzip ? " gzip" : " plain"));
        server->answer_config({ { "repeat", { { "byte", "z" }, { "count", c.count } } }, { "gzip", c.gzip } });
        const auto result = check(config_address());
        if (c.accepted) {
            ASSERT_TRUE(result) << result.error().detail;
            EXPECT_EQ(result->size(), static_cast<std::size_t>(c.count));
            EXPECT_EQ(result->find_first_not_of('z'), std::string::npos);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().kind, CheckFailureKind::BodyTooLarge) << result.error().detail;
        }
    }
}

long peak_resident_kib()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(ServerCheck, GzipBombStopsAtTheCap)
{
    // A quarter megabyte on the wire, 256 MiB once inflated.
    server->answer_config({ { "repeat", { { "byte", "0" }, { "count", 256 << 20 } } }, { "gzip", true } });
    const long before = peak_resident_kib();
    const auto result = check(config_address());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, CheckFailureKind::BodyTooLarge);
    // The cap plus curl's buffers, nowhere near the inflated size.
    EXPECT_LT(peak_resident_kib() - before, 64 * 1024);
}

TEST_F(ServerCheck, BodyDecoding)
{
    struct Case {
        Json answer;
        std::string want;
    };
    const Case cases[] = {
        { { { "body", R"({"oidc":{"issuer":"https://id.example"}})" }, { "gzip", true } },
          R"({"oidc":{"issuer":"https://id.example"}})" },
        { { { "body", "caf\u00e9" } }, "caf\xc3\xa9" },
        { { { "repeat", { { "byte", "\u00ff" }, { "count", 2 } } } },
          "\xef\xbf\xbd\xef\xbf\xbd" }, // invalid UTF-8 → U+FFFD
        { { { "status", 204 } }, "" },
        // Only gzip is offered, but a body that is not encoded passes as it is.
        { { { "body", "plain" }, { "headers", { { "Content-Type", "application/json" } } } }, "plain" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        server->answer_config(c.answer);
        EXPECT_EQ(check(config_address()), c.want);
    }
}

TEST_F(ServerCheck, BrokenBodiesFail)
{
    const Json cases[] = {
        { { "body", "short" }, { "declared_length", 100 } },                                  // connection ends early
        { { "body", "not gzip at all" }, { "headers", { { "Content-Encoding", "gzip" } } } }, // undecodable
    };
    for (const auto& answer : cases) {
        SCOPED_TRACE(answer.dump());
        server->answer_config(answer);
        const auto result = check(config_address());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, CheckFailureKind::Transport) << result.error().detail;
    }
}

TEST_F(ServerCheck, NoCookiesKept)
{
    server->set_plan(
        { { "routes",
            { { "/api/config",
                { { "status", 302 },
                  { "headers", { { "Location", "/api/next" }, { "Set-Cookie", "s=1; Path=/" } } } } },
              { "/api/next", { { "status", 200 }, { "headers", { { "Set-Cookie", "t=2; Path=/" } } } } } } } });
    ASSERT_TRUE(check(config_address()));
    ASSERT_TRUE(check(config_address()));
    for (const auto& request : server->requests())
        EXPECT_EQ(header(request, "cookie"), std::nullopt) << request.dump();
}

} // namespace
} // namespace zelvani::connect
