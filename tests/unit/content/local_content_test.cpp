/*
 * Drives the local content source from URL to response. handle_local_request is tested for status,
 * headers and body, and get_asset, which takes a table key instead of a URL, for the bytes, type
 * and policy. The first tests use the compiled asset table; the later ones build a small Fixture
 * table to reach nonces, nested index pages, broken data and a missing index. Each source joins a
 * table, a base policy and a function that supplies nonce numbers or an error.
 */
#include "content/local_content.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>

using namespace zelvani::content;

namespace {

// Exact, case-sensitive search that gives the first match. A missing header gives nullopt, so
// comparing the result with a string fails when the header is absent.
std::optional<std::string> header(const Response& response, std::string_view name)
{
    for (const auto& [key, value] : response.headers) {
        if (key == name)
            return value;
    }
    return std::nullopt;
}

// Gets the reference bytes by asking for the exact table key. The constant nonce does not matter,
// because the start page has no placeholder to fill. A miss is recorded with EXPECT_TRUE, as
// gtest's ASSERT macros cannot be used in a function that returns a value.
std::string served_file(std::string_view key)
{
    const LocalContentSource source { compiled_asset_table(), "default-src 'self'",
                                      [] { return std::uint64_t { 1 }; } };
    auto asset = get_asset(source, key);
    EXPECT_TRUE(asset.has_value());
    return asset ? asset->bytes : std::string {};
}

const char* policy = "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data:; "
                     "connect-src ipc: http://ipc.localhost";

LocalContentSource compiled_source()
{
    return { compiled_asset_table(), policy, [] { return std::expected<std::uint64_t, std::string>(42); } };
}

} // namespace

TEST(LocalContent, ServesTheStartPageFilesWithTheirTypes)
{
    struct Case {
        std::string_view url;
        std::string_view served_key; // which file's bytes must come back
        std::string_view type;
        bool has_policy;
    };
    const Case cases[] = {
        { "zelvani://localhost", "/index.html", "text/html", true },
        { "zelvani://localhost/", "/index.html", "text/html", true },
        { "zelvani://localhost/index.html", "/index.html", "text/html", true },
        { "zelvani://localhost/index", "/index.html", "text/html", true },          // ".html" fall-back
        { "zelvani://localhost/nothing/here", "/index.html", "text/html", true },   // last fall-back
        { "zelvani://localhost/start.css?v=2#x", "/start.css", "text/css", false }, // query and fragment ignored
        { "zelvani://localhost/start.js#top", "/start.js", "text/javascript", false },
        { "zelvani://localhost/start%2Ejs", "/start.js", "text/javascript", false },  // percent-decoded
        { "zelvani://localhost/start.css/", "/start.css", "text/css", false },        // one trailing slash dropped
        { "zelvani://localhost/%ZZ", "/index.html", "text/html", true },              // stray "%" kept, falls back
        { "zelvani://localhost/%FF%FE", "/index.html", "text/html", true },           // invalid UTF-8, falls back
        { "zelvani://localhost/../../etc/passwd", "/index.html", "text/html", true }, // never leaves the table
        { "https://elsewhere.example/start.js", "/index.html", "text/html", true },   // foreign prefix: empty path
    };
    const auto source = compiled_source();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const Response response = handle_local_request(source, c.url);
        EXPECT_EQ(response.status, 200);
        // Fall-backs still answer 200, so the status cannot tell which file came back; comparing
        // the bytes does.
        EXPECT_EQ(response.body, served_file(c.served_key));
        EXPECT_EQ(header(response, "Content-Type"), c.type);
        EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "zelvani://localhost");
        EXPECT_EQ(header(response, "Content-Security-Policy").has_value(), c.has_policy);
    }
}

TEST(LocalContent, StartPagePolicyCarriesTheScriptHashRightAfterSelf)
{
    const Response response = handle_local_request(compiled_source(), "zelvani://localhost/");
    const auto csp = header(response, "Content-Security-Policy");
    ASSERT_TRUE(csp);
    // A SHA-256 digest is 32 bytes, which base64 writes as 43 characters and one "=". The closing
    // group demands that the directive ends there, so a second hash or any other added source
    // fails the test.
    const std::regex script_src("(^|; )script-src 'self' 'sha256-[A-Za-z0-9+/]{43}='(;|$)");
    EXPECT_TRUE(std::regex_search(*csp, script_src)) << *csp;
    for (std::string_view directive : { "default-src 'self'", "style-src 'self' 'unsafe-inline'",
                                        "img-src 'self' data:", "connect-src ipc: http://ipc.localhost" })
        EXPECT_NE(csp->find(directive), std::string::npos) << directive;
    // The start page has no nonce placeholder, so no nonce may appear.
    EXPECT_EQ(csp->find("nonce"), std::string::npos);
}

TEST(LocalContent, IdenticalPoliciesAcrossLoads)
{
    const auto first = header(handle_local_request(compiled_source(), "zelvani://localhost"),
                              "Content-Security-Policy");
    const auto second = header(handle_local_request(compiled_source(), "zelvani://localhost/index"),
                               "Content-Security-Policy");
    EXPECT_EQ(first, second);
}

TEST(LocalContent, CompiledTableHashesTheScriptOnly)
{
    const auto& table = compiled_asset_table();
    ASSERT_EQ(table.global_script_hashes.size(), 1u);
    EXPECT_TRUE(std::regex_match(std::string(table.global_script_hashes[0]), std::regex("'sha256-[A-Za-z0-9+/]{43}='")))
        << table.global_script_hashes[0];
    EXPECT_TRUE(table.script_hashes_of("/index.html").empty());
}

namespace {

std::vector<std::uint8_t> compress(std::string_view text)
{
    std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
    // Goes in as the buffer's capacity and comes out as the number of bytes written, hence the
    // resize afterwards.
    std::size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                          reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
    out.resize(size);
    return out;
}

// A small table of our own, to reach the paths the start page cannot.
struct Fixture {
    // Members are initialised in the order they are declared, so the compressed bodies must stay
    // above assets, and assets above table, which are built from them.
    std::vector<std::uint8_t> page = compress(
        "<!doctype html><script nonce=\"__ZELVANI_SCRIPT_NONCE_7f3c91__\"></script>");
    std::vector<std::uint8_t> nested = compress("<html>nested</html>");
    std::vector<std::uint8_t> data = compress("{\"a\":1}");
    // Has to fail at decompression, not at lookup: its key is in the table.
    std::vector<std::uint8_t> corrupt { 0xff, 0x00, 0x12 };
    std::vector<CompressedAsset> assets {
        { "/page.html", page }, { "/docs/index.html", nested }, { "/data.json", data }, { "/broken.css", corrupt }
    };
    AssetTable table { assets, {}, {}, {} };
};

} // namespace

TEST(LocalContent, TableWithoutIndexFailsWithPlainTextReason)
{
    Fixture fixture;
    const LocalContentSource source { fixture.table, "default-src 'self'", [] { return std::uint64_t { 7 }; } };
    // The table has /docs/index.html but no /index.html, so the last fall-back fails too. The
    // reason names the path without its leading slash.
    const Response response = handle_local_request(source, "zelvani://localhost/missing");
    EXPECT_EQ(response.status, 500);
    EXPECT_EQ(header(response, "Content-Type"), "text/plain");
    EXPECT_EQ(header(response, "Access-Control-Allow-Origin"), "zelvani://localhost");
    EXPECT_EQ(response.body, "asset not found: missing");
}

TEST(LocalContent, FallBacksAndFailuresOnAFixtureTable)
{
    Fixture fixture;
    int nonces = 0;
    // Counts up from 1 and captures nonces by reference. /docs and /data.json are fetched before
    // /page, and /page must still get 1: an asset without a placeholder may not draw a number.
    const LocalContentSource source { fixture.table, "default-src 'self'", [&] { return std::uint64_t(++nonces); } };

    auto nested = get_asset(source, "/docs");
    ASSERT_TRUE(nested);
    EXPECT_EQ(nested->bytes, "<html>nested</html>"); // "/index.html" fall-back

    auto json = get_asset(source, "/data.json");
    ASSERT_TRUE(json);
    EXPECT_EQ(json->content_type, "application/json");
    EXPECT_FALSE(json->policy);

    auto page = get_asset(source, "/page");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->bytes, "<!doctype html><script nonce=\"1\"></script>");
    // The base policy has no script-src, so one is created with 'self' before the nonce is added.
    // The same number stands in the document and the policy, since a browser runs the script only
    // if they match.
    EXPECT_EQ(page->policy, "default-src 'self'; script-src 'self' 'nonce-1'");

    const Response broken = handle_local_request(source, "zelvani://localhost/broken.css");
    EXPECT_EQ(broken.status, 500);
    EXPECT_EQ(header(broken, "Content-Type"), "text/plain");

    const LocalContentSource failing_random { fixture.table, "default-src 'self'", [] {
                                                 return std::expected<std::uint64_t, std::string>(
                                                     std::unexpected("no entropy"));
                                             } };
    // This page needs a nonce, so a failing source stops the response: the error text becomes the
    // body of a 500 instead of a page with an unfilled placeholder.
    const Response no_nonce = handle_local_request(failing_random, "zelvani://localhost/page.html");
    EXPECT_EQ(no_nonce.status, 500);
    EXPECT_EQ(no_nonce.body, "no entropy");
}
