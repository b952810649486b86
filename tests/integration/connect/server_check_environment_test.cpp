// Neither the proxy variables nor the certificate variables steer the check.
#include "check_helpers.h"

#include <curl/curl.h>

#include <string>

namespace zelvani::connect {
namespace {

using namespace testing;

// The proxy variables must not route the check anywhere, though curl would
// otherwise honour them for this very address (the first half shows that).
TEST_F(ServerCheck, ProxyVariablesAreIgnored)
{
    auto proxy = FakeServer::start();
    ASSERT_TRUE(proxy) << proxy.error();
    (*proxy)->set_plan({ { "fallback", { { "status", 502 } } } });
    server->answer_config({ { "status", 200 } });

    const ScopedEnv http_proxy("http_proxy", (*proxy)->base());
    const ScopedEnv https_proxy("HTTPS_PROXY", (*proxy)->base());
    const ScopedEnv all_proxy("ALL_PROXY", (*proxy)->base());
    const ScopedEnv no_proxy("NO_PROXY", "");

    {
        CURL* plain = curl_easy_init();
        ASSERT_NE(plain, nullptr);
        curl_easy_setopt(plain, CURLOPT_URL, config_address().c_str());
        curl_easy_setopt(
            plain, CURLOPT_WRITEFUNCTION, +[](char*, std::size_t s, std::size_t n, void*) { return s * n; });
        EXPECT_EQ(curl_easy_perform(plain), CURLE_OK);
        curl_easy_cleanup(plain);
        ASSERT_EQ((*proxy)->requests().size(), 1u)
            << "curl ignored the proxy variables anyway; this test proves nothing";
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
        (*started)->answer_config({ { "body", "secure" } });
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
        { "127.0.0.1", FakeServer::MaxTls::Any, "TLSv1.3", std::nullopt }, // no SNI for an address
        { "localhost", FakeServer::MaxTls::Any, "TLSv1.3", "localhost" },
        { "localhost", FakeServer::MaxTls::V1_2, "TLSv1.2", "localhost" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host + " " + c.version);
        const auto server = start(FakeServer::Tls::Server, c.max);
        ASSERT_TRUE(server);
        EXPECT_EQ(check(server->base(c.host) + "/api/config", test_roots()), "secure");
        const auto requests = server->requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].at("tls"), c.version);
        EXPECT_EQ(requests[0].at("sni").is_null() ? std::nullopt
                                                  : std::optional(requests[0].at("sni").get<std::string>()),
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
    const auto unrelated = check(server->base() + "/api/config",
                                 testing::read_file(testing::tls_file("wrong_host.pem")));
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
    (*plain)->answer_config({ { "body", "downgraded" } });
    secure->answer_config(redirect(308, (*plain)->base() + "/api/config"));
    EXPECT_EQ(check("https://u:p@localhost:" + std::to_string(secure->port()) + "/api/config", test_roots()),
              "downgraded");
    ASSERT_EQ((*plain)->requests().size(), 1u);
    EXPECT_EQ(header((*plain)->requests()[0], "authorization"), std::nullopt);
}

} // namespace
} // namespace zelvani::connect
