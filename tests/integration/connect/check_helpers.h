/*
 * Wraps check_server so that a test can pass an address as text, and turns the server's JSON
 * request log into headers that can be looked up by name. ServerCheck starts a new FakeServer
 * before each test and owns it until the fixture is destroyed. ScopedEnv changes the environment
 * of the whole process, so its scope has to enclose the check that should see the change.
 */
#pragma once

// Shared by the server check's tests: calling the check, reading the fake
// server's request log, and a fixture with one plain-HTTP server.
#include "connect/server_check.h"

#include "fake_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace zelvani::connect::testing {

using Json = nlohmann::json;
using Headers = std::multimap<std::string, std::string>;

// Without `roots` the one-argument check_server runs, which is a different call from passing an
// empty string.
inline std::expected<std::string, CheckFailure> check(const std::string& address,
                                                      std::optional<std::string_view> roots = {})
{
    const auto parsed = url::Url::parse(address);
    // A mistyped test address comes back as a CheckFailure too; the "test address: " prefix tells
    // it from the checker's own result.
    if (!parsed)
        return std::unexpected(CheckFailure { CheckFailureKind::UnusableAddress, "test address: " + parsed.error() });
    return roots ? check_server(*parsed, *roots) : check_server(*parsed);
}

inline std::string test_roots()
{
    return read_file(tls_file("ca.pem"));
}

// Header names compare without case, as HTTP wants.
inline Headers headers_of(const Json& request)
{
    Headers headers;
    for (const auto& pair : request.at("headers")) {
        std::string name = pair.at(0).get<std::string>();
        // The unsigned char parameter matters: std::tolower is undefined for negative values other
        // than EOF.
        std::ranges::transform(name, name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        headers.emplace(std::move(name), pair.at(1).get<std::string>());
    }
    return headers;
}

inline std::optional<std::string> header(const Json& request, const std::string& name)
{
    // The stored names are lower case, so `name` must be as well: "Location" would find nothing,
    // "location" does.
    const Headers headers = headers_of(request);
    const auto found = headers.find(name);
    return found == headers.end() ? std::nullopt : std::optional(found->second);
}

inline Json redirect(int status, const std::string& location)
{
    return { { "status", status }, { "headers", { { "Location", location } } } };
}

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so it must outlive this object; a string literal does.
    ScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // A variable that was set but empty is restored as empty, and one that was not set is
        // removed again.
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
        // A failed ASSERT in SetUp keeps the test body from running, so tests can use `server`
        // without a null check.
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
    }

    std::string config_address() const { return server->base() + "/api/config"; }

    std::unique_ptr<FakeServer> server;
};

} // namespace zelvani::connect::testing
