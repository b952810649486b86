/*
 * Checks that sign_in_issuer finds the string at oidc.issuer in a JSON text and gives nullopt for
 * a document without a usable one. The first test goes through small documents, both well formed
 * and broken; the second uses very large or deeply nested input.
 */
#include "connect/config_document.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelvani::connect {
namespace {

TEST(ConfigDocument, SignInIssuer)
{
    // An empty issuer and no issuer are different answers: the row with "issuer":"" wants an empty
    // string, not nullopt.
    struct Case {
        std::string document;
        std::optional<std::string> want;
    };
    // Both keys count at their exact place and in exact case, so "OIDC", or an oidc object nested
    // under "x", yields nothing. The document must also be complete: text after the closing brace
    // discards an issuer already read. With duplicates, a later empty oidc object wipes out the
    // earlier "first".
    const Case cases[] = {
        { R"({"oidc":{"issuer":"https://id.example/realm"}})", "https://id.example/realm" },
        { R"( {"x":[1,{"oidc":2}],"oidc":{"a":{"issuer":"no"},"issuer":"i"},"z":null} )", "i" },
        { R"({"oidc":{"issuer":""}})", "" },
        { R"({"oidc":{"issuer":"caf\u00e9"}})", "caf\xc3\xa9" },
        // Duplicate keys: the last one wins, as it would in a parsed tree.
        { R"({"oidc":{"issuer":"first"},"oidc":{"issuer":"second"}})", "second" },
        { R"({"oidc":{"issuer":"first"},"oidc":{}})", std::nullopt },
        { R"({"oidc":{"issuer":"first","issuer":2}})", std::nullopt },
        { R"({"oidc":{"issuer":"kept","other":"x"}})", "kept" },
        // No issuer, and no failure either.
        { "", std::nullopt },
        { "null", std::nullopt },
        { R"([{"oidc":{"issuer":"https://id.example"}}])", std::nullopt },
        { "not json", std::nullopt },
        { R"({"oidc":{"issuer":"https://id.example"}} trailing)", std::nullopt },
        { R"({"oidc":{"issuer":"https://id.example"}}{})", std::nullopt },
        { R"({"oidc":{"issuer":"https://id.example"})", std::nullopt }, // unterminated
        { R"({"oidc":"https://id.example"})", std::nullopt },
        { R"({"oidc":{"issuer":42}})", std::nullopt },
        { R"({"oidc":{"issuer":["https://id.example"]}})", std::nullopt },
        { R"({"oidc":{"issuer":{"url":"https://id.example"}}})", std::nullopt },
        { R"({"oidc":[{"issuer":"https://id.example"}]})", std::nullopt },
        { R"({"issuer":"https://id.example"})", std::nullopt },
        { R"({"OIDC":{"issuer":"https://id.example"}})", std::nullopt },
        { R"({"x":{"oidc":{"issuer":"https://id.example"}}})", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        EXPECT_EQ(sign_in_issuer(c.document), c.want);
    }
}

// Ten megabytes of nesting or of tiny values must neither crash the reader
// nor change its answer.
TEST(ConfigDocument, HostileShapes)
{
    // These 10,485,760 brackets are never closed, so the document is incomplete and has no issuer.
    EXPECT_EQ(sign_in_issuer(std::string(10 * 1024 * 1024, '[')), std::nullopt);
    // Here the million levels are balanced and the issuer follows them, so the reader must get
    // through the whole array to find it. Recursion with one call per level could exhaust the
    // stack.
    std::string deep = R"({"a":)" + std::string(1'000'000, '[') + std::string(1'000'000, ']')
        + R"(,"oidc":{"issuer":"https://id.example"}})";
    EXPECT_EQ(sign_in_issuer(deep), "https://id.example");
}

} // namespace
} // namespace zelvani::connect
