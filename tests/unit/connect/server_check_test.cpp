#include "connect/server_check.h"

#include "fake_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelvani::connect {
namespace {

using testing::FakeServer;
using Json = nlohmann::json;
using Headers = std::multimap<std::string, std::string>;

std::expected<std::string, CheckFailure> check(const std::string& address, std::optional<std::string_view> roots = {})
{
    const auto parsed = url::Url::parse(address);
    if (!parsed)
        return std::unexpected(CheckFailure{CheckFailureKind::UnusableAddress, "test address: " + parsed.error()});
    return roots ? check_server(*parsed, *roots) : check_server(*parsed);
}

std::string test_roots()
{
    return testing::read_file(testing::tls_file("ca.pem"));
}

// Header names compare without case, as HTTP wants.
Headers headers_of(const Json& request)
{
    Headers headers;
    for (const auto& pair : request.at("headers")) {
        std::string name = pair.at(0).get<std::string>();
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        headers.emplace(std::move(name), pair.at(1).get<std::string>());
    }
    return headers;
}

std::optional<std::string> header(const Json& request, const std::string& name)
{
    const Headers headers = headers_of(request);
    const auto found = headers.find(name);
    return found == headers.end() ? std::nullopt : std::optional(found->second);
}

Json redirect(int status, const std::string& location)
{
    return {{"status", status}, {"headers", {{"Location", location}}}};
}

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class ServerCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto started = FakeServer::start();
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
    }

    std::string config_address() const { return server->base() + "/api/config"; }

    std::unique_ptr<FakeServer> server;
};

TEST_F(ServerCheck, SendsExactlyTheAgreedRequest)
{
    server->answer_config({{"body", R"({"ok":true})"}});
    EXPECT_EQ(check(config_address()), R"({"ok":true})");

    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at("request_line"), "GET /api/config HTTP/1.1");
    const Headers want = {
        {"host", "127.0.0.1:" + std::to_string(server->port())},
        {"user-agent", std::string("curl/") + curl_version_info(CURLVERSION_NOW)->version},
        {"accept", "*/*"},
        {"accept-encoding", "gzip"},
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
        {"", std::nullopt},
        {"user:pass@", "Basic dXNlcjpwYXNz"},                // user:pass
        {"user@", "Basic dXNlcjo="},                         // user:
        {"user:@", "Basic dXNlcjo="},                        // user:
        {":pw@", "Basic OnB3"},                              // :pw
        {"us%40er:p%3Ass:w@", "Basic dXNAZXI6cDpzczp3"},     // escapes are decoded: us@er:p:ss:w
        {"us er:p\xc3\xa9@", "Basic dXMgZXI6cMOp"},          // encoded by the parser, sent as UTF-8
        {"a@b:c@", "Basic YUBiOmM="},                        // the last "@" ends the user information
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.userinfo);
        server->answer_config({{"status", 200}});
        const std::string address = "http://" + c.userinfo + "127.0.0.1:" + std::to_string(server->port()) + "/api/config";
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
    (*other)->set_plan({{"fallback", {{"status", 200}}}});
    server->set_plan({{"routes",
                       {{"/api/config", redirect(302, "same-origin")},
                        {"/api/same-origin", redirect(307, (*other)->base("localhost") + "/elsewhere")}}}});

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
        {{{"status", 200}, {"body", "x"}}, std::nullopt},
        {{{"status", 204}}, std::nullopt},
        {{{"status", 299}}, std::nullopt},
        {{{"status", 300}, {"headers", {{"Location", "/api/config"}}}}, std::nullopt}, // 300 is never followed
        {{{"status", 301}}, std::nullopt},                                              // 3xx without Location
        {{{"status", 302}}, std::nullopt},
        {{{"status", 304}}, std::nullopt},
        {{{"status", 305}, {"headers", {{"Location", "/api/config"}}}}, std::nullopt},
        {{{"status", 399}}, std::nullopt},
        {{{"status", 400}}, CheckFailureKind::ErrorStatus},
        {{{"status", 401}, {"headers", {{"WWW-Authenticate", "Basic realm=\"z\""}}}}, CheckFailureKind::ErrorStatus},
        {{{"status", 404}}, CheckFailureKind::ErrorStatus},
        {{{"status", 500}}, CheckFailureKind::ErrorStatus},
        {{{"status", 599}}, CheckFailureKind::ErrorStatus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        server->answer_config(c.answer);
        const auto result = check(config_address());
        if (c.failure) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().kind, *c.failure) << result.error().detail;
        } else {
            EXPECT_TRUE(result) << result.error().detail;
        }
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
        {{301, 302, 303, 307}, {{"status", 200}, {"body", "end"}}, std::nullopt},
        {{308, 308, 308, 308}, {{"status", 204}}, std::nullopt},
        {{302, 302, 302}, redirect(302, "/5"), std::nullopt},                   // four redirects, /5 answers 200
        {{302, 302, 302, 302}, redirect(302, "/5"), CheckFailureKind::TooManyRedirects},
        {{302, 302, 302, 302}, {{"status", 300}}, CheckFailureKind::TooManyRedirects},
        {{302, 302, 302, 302}, {{"status", 304}}, CheckFailureKind::TooManyRedirects},
        {{302, 302, 302, 302}, {{"status", 398}}, CheckFailureKind::TooManyRedirects},
        {{302, 302, 302, 302}, {{"status", 399}}, std::nullopt},
        {{302, 302, 302, 302}, {{"status", 404}}, CheckFailureKind::ErrorStatus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.statuses) + " then " + c.last.dump());
        Json routes = {{"/5", {{"status", 200}}}};
        std::string from = "/api/config";
        for (std::size_t i = 0; i < c.statuses.size(); ++i) {
            const std::string to = "/" + std::to_string(i + 1);
            routes[from] = redirect(c.statuses[i], to);
            from = to;
        }
        routes[from] = c.last;
        server->set_plan({{"routes", routes}});
        const auto before = server->requests().size();

        const auto result = check(config_address());
        if (c.failure) {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().kind, *c.failure) << result.error().detail;
        } else {
            EXPECT_TRUE(result) << result.error().detail;
        }
        const auto requests = server->requests();
        for (auto i = before; i < requests.size(); ++i)
            EXPECT_TRUE(requests[i].at("request_line").get<std::string>().starts_with("GET ")) << "redirects are followed with GET";
        EXPECT_LE(requests.size() - before, 5u);
    }
}

TEST_F(ServerCheck, LocationResolvesAgainstTheCurrentAddress)
{
    auto other = FakeServer::start();
    ASSERT_TRUE(other) << other.error();
    (*other)->set_plan({{"routes", {{"/there/x?q=1", {{"status", 200}, {"body", "arrived"}}}}}});
    server->set_plan({{"routes",
                       {{"/api/config", redirect(301, "deeper/./a?ignored#frag")},
                        {"/api/deeper/a?ignored", redirect(302, "../b")},
                        {"/api/b", redirect(303, "//localhost:" + std::to_string((*other)->port()) + "/there/x?q=1")}}}});
    EXPECT_EQ(check(config_address()), "arrived");
    std::vector<std::string> paths;
    for (const auto& request : server->requests())
        paths.push_back(request.at("path"));
    EXPECT_EQ(paths, (std::vector<std::string>{"/api/config", "/api/deeper/a?ignored", "/api/b"}));
}

TEST_F(ServerCheck, UnusableLocationFails)
{
    for (const std::string location : {"http://[::1", "http://h:99999/", "ftp://127.0.0.1/", "file:///etc/passwd",
                                       "data:text/plain,x", "javascript:alert(1)"}) {
        SCOPED_TRACE(location);
        server->answer_config(redirect(302, location));
        const auto result = check(config_address());
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, CheckFailureKind::BadRedirect) << result.error().detail;
    }
}

TEST_F(ServerCheck, OnlyHttpAndHttpsAddresses)
{
    for (const std::string address : {"file:///etc/hostname", "ftp://127.0.0.1/api/config", "data:,{}", "ws://127.0.0.1/"}) {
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
        {cap, false, true},
        {cap + 1, false, false},
        {cap, true, true},
        {cap + 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << (c.gzip ? " gzip" : " plain"));
        server->answer_config({{"repeat", {{"byte", "z"}, {"count", c.count}}}, {"gzip", c.gzip}});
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
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(ServerCheck, GzipBombStopsAtTheCap)
{
    // A quarter megabyte on the wire, 256 MiB once inflated.
    server->answer_config({{"repeat", {{"byte", "0"}, {"count", 256 << 20}}}, {"gzip", true}});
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
        {{{"body", R"({"oidc":{"issuer":"https://id.example"}})"}, {"gzip", true}}, R"({"oidc":{"issuer":"https://id.example"}})"},
        {{{"body", "caf\u00e9"}}, "caf\xc3\xa9"},
        {{{"repeat", {{"byte", "\u00ff"}, {"count", 2}}}}, "\xef\xbf\xbd\xef\xbf\xbd"}, // invalid UTF-8 → U+FFFD
        {{{"status", 204}}, ""},
        // Only gzip is offered, but a body that is not encoded passes as it is.
        {{{"body", "plain"}, {"headers", {{"Content-Type", "application/json"}}}}, "plain"},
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
        {{"body", "short"}, {"declared_length", 100}},                                            // connection ends early
        {{"body", "not gzip at all"}, {"headers", {{"Content-Encoding", "gzip"}}}},              // undecodable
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
    server->set_plan({{"routes",
                       {{"/api/config", {{"status", 302}, {"headers", {{"Location", "/api/next"}, {"Set-Cookie", "s=1; Path=/"}}}}},
                        {"/api/next", {{"status", 200}, {"headers", {{"Set-Cookie", "t=2; Path=/"}}}}}}}});
    ASSERT_TRUE(check(config_address()));
    ASSERT_TRUE(check(config_address()));
    for (const auto& request : server->requests())
        EXPECT_EQ(header(request, "cookie"), std::nullopt) << request.dump();
}

// The proxy variables must not route the check anywhere, though curl would
// otherwise honour them for this very address (the first half shows that).
TEST_F(ServerCheck, ProxyVariablesAreIgnored)
{
    auto proxy = FakeServer::start();
    ASSERT_TRUE(proxy) << proxy.error();
    (*proxy)->set_plan({{"fallback", {{"status", 502}}}});
    server->answer_config({{"status", 200}});

    const ScopedEnv http_proxy("http_proxy", (*proxy)->base());
    const ScopedEnv https_proxy("HTTPS_PROXY", (*proxy)->base());
    const ScopedEnv all_proxy("ALL_PROXY", (*proxy)->base());
    const ScopedEnv no_proxy("NO_PROXY", "");

    {
        CURL* plain = curl_easy_init();
        ASSERT_NE(plain, nullptr);
        curl_easy_setopt(plain, CURLOPT_URL, config_address().c_str());
        curl_easy_setopt(plain, CURLOPT_WRITEFUNCTION, +[](char*, std::size_t s, std::size_t n, void*) { return s * n; });
        EXPECT_EQ(curl_easy_perform(plain), CURLE_OK);
        curl_easy_cleanup(plain);
        ASSERT_EQ((*proxy)->requests().size(), 1u) << "curl ignored the proxy variables anyway; this test proves nothing";
    }

    EXPECT_TRUE(check(config_address()));
    EXPECT_EQ((*proxy)->requests().size(), 1u);
    ASSERT_EQ(server->requests().size(), 1u);
    EXPECT_EQ(server->requests()[0].at("request_line"), "GET /api/config HTTP/1.1");
}

class ServerCheckTls : public ::testing::Test {
protected:
    static std::unique_ptr<FakeServer> start(FakeServer::Tls tls, FakeServer::MaxTls max = FakeServer::MaxTls::Any)
    {
        auto started = FakeServer::start(tls, max);
        EXPECT_TRUE(started) << started.error();
        if (!started)
            return nullptr;
        (*started)->answer_config({{"body", "secure"}});
        return std::move(*started);
    }
};

TEST_F(ServerCheckTls, TrustsTheRootsItIsGiven)
{
    struct Case {
        std::string host;
        FakeServer::MaxTls max;
        std::string version;
        std::optional<std::string> server_name;
    };
    const Case cases[] = {
        {"127.0.0.1", FakeServer::MaxTls::Any, "TLSv1.3", std::nullopt}, // no SNI for an address
        {"localhost", FakeServer::MaxTls::Any, "TLSv1.3", "localhost"},
        {"localhost", FakeServer::MaxTls::V1_2, "TLSv1.2", "localhost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host + " " + c.version);
        const auto server = start(FakeServer::Tls::Server, c.max);
        ASSERT_TRUE(server);
        EXPECT_EQ(check(server->base(c.host) + "/api/config", test_roots()), "secure");
        const auto requests = server->requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].at("tls"), c.version);
        EXPECT_EQ(requests[0].at("sni").is_null() ? std::nullopt : std::optional(requests[0].at("sni").get<std::string>()),
                  c.server_name);
        EXPECT_EQ(header(requests[0], "host"), c.host + ":" + std::to_string(server->port()));
    }
}

TEST_F(ServerCheckTls, IgnoresTheEnvironmentsCertificates)
{
    const auto server = start(FakeServer::Tls::Server);
    ASSERT_TRUE(server);
    const ScopedEnv file("SSL_CERT_FILE", testing::tls_file("ca.pem"));
    const ScopedEnv dir("SSL_CERT_DIR", testing::tls_file("hashed"));
    const ScopedEnv bundle("CURL_CA_BUNDLE", testing::tls_file("ca.pem"));

    const auto result = check(server->base() + "/api/config"); // the built-in roots
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, CheckFailureKind::Transport) << result.error().detail;
    EXPECT_TRUE(server->requests().empty());

    // Nor does a set we were given widen to include the environment's.
    const auto unrelated = check(server->base() + "/api/config", testing::read_file(testing::tls_file("wrong_host.pem")));
    ASSERT_FALSE(unrelated);
    EXPECT_EQ(unrelated.error().kind, CheckFailureKind::Transport);
}

TEST_F(ServerCheckTls, VerifiesTheHostName)
{
    const auto server = start(FakeServer::Tls::WrongHost);
    ASSERT_TRUE(server);
    const auto result = check(server->base("localhost") + "/api/config", test_roots());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, CheckFailureKind::Transport) << result.error().detail;
}

TEST_F(ServerCheckTls, FollowsARedirectToPlainHttp)
{
    const auto secure = start(FakeServer::Tls::Server);
    ASSERT_TRUE(secure);
    auto plain = FakeServer::start();
    ASSERT_TRUE(plain) << plain.error();
    (*plain)->answer_config({{"body", "downgraded"}});
    secure->answer_config(redirect(308, (*plain)->base() + "/api/config"));
    EXPECT_EQ(check("https://u:p@localhost:" + std::to_string(secure->port()) + "/api/config", test_roots()), "downgraded");
    ASSERT_EQ((*plain)->requests().size(), 1u);
    EXPECT_EQ(header((*plain)->requests()[0], "authorization"), std::nullopt);
}

// The deadline covers the whole exchange. These take about ten seconds
// each; the bounds are loose so a busy machine does not fail them.
class ServerCheckDeadline : public ServerCheck {
protected:
    void expect_deadline_passes()
    {
        const auto start = std::chrono::steady_clock::now();
        const auto result = check(config_address());
        const auto elapsed = std::chrono::steady_clock::now() - start;
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, CheckFailureKind::DeadlinePassed) << result.error().detail;
        EXPECT_GE(elapsed, std::chrono::seconds(9));
        EXPECT_LE(elapsed, std::chrono::seconds(20));
    }
};

TEST_F(ServerCheckDeadline, SlowAnswer)
{
    server->answer_config({{"status", 200}, {"delay", 11}});
    expect_deadline_passes();
}

TEST_F(ServerCheckDeadline, SlowBody)
{
    server->answer_config({{"body", R"({"oidc":{"issuer":"https://id.example"}})"}, {"body_delay", 11}});
    expect_deadline_passes();
}

TEST_F(ServerCheckDeadline, SpansRedirects)
{
    // Each answer alone is well inside the deadline; together they are not.
    server->set_plan({{"routes",
                       {{"/api/config", {{"status", 302}, {"headers", {{"Location", "/a"}}}, {"delay", 4}}},
                        {"/a", {{"status", 302}, {"headers", {{"Location", "/b"}}}, {"delay", 4}}},
                        {"/b", {{"status", 200}, {"delay", 4}}}}}});
    expect_deadline_passes();
}

} // namespace
} // namespace zelvani::connect
