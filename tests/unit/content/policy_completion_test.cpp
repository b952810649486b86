/*
 * Checks how complete_policy fills nonce placeholders in a document and adds the matching sources
 * to its policy. Each row of the table gives a policy, a document and hash lists, and the document
 * and policy that must come back. Nonces come from a function the caller passes, here a plain
 * counter, so that results are predictable; the last tests cover a source used twice and one that
 * fails.
 */
#include "content/policy_completion.h"

#include <gtest/gtest.h>

using namespace zelvani::content;

namespace {

// The counter lives in the returned function, which is why the lambda is mutable:
// counting_from(100) gives 100, then 101.
NonceSource counting_from(std::uint64_t first)
{
    return [next = first]() mutable { return std::expected<std::uint64_t, std::string>(next++); };
}

std::string with(std::string_view a, std::string_view b = {}, std::string_view c = {})
{
    return std::string(a) + std::string(b) + std::string(c);
}

} // namespace

TEST(PolicyCompletion, Table)
{
    const std::string_view script_hash[] = { "'sha256-AAA='" };
    const std::string_view doc_hash[] = { "'sha256-DDD='" };
    const std::string_view style_hash[] = { "'sha256-SSS='" };
    const std::string script = std::string(script_nonce_placeholder);
    const std::string style = std::string(style_nonce_placeholder);

    struct Case {
        std::string_view name;
        std::string_view policy;
        std::string document;
        PolicyHashes hashes;
        std::string want_document;
        std::string_view want_policy;
    };
    // Additions follow the sources a directive already has, nonces first and hashes after them. In
    // PolicyHashes the first two lists go to script-src in that order and the third to style-src.
    // Even with nothing to add the policy is tidied, so the doubled space and the empty last
    // directive vanish.
    const Case cases[] = {
        { "nothing to add leaves the policy as written",
          "default-src 'self';  img-src data: ;",
          "<p>",
          {},
          "<p>",
          "default-src 'self'; img-src data:" },
        { "hash goes right after an existing 'self'",
          "script-src 'self' https://cdn.example",
          "",
          { script_hash, {}, {} },
          "",
          "script-src 'self' https://cdn.example 'sha256-AAA='" },
        { "missing directive is created with 'self'",
          "default-src 'none'",
          "",
          { script_hash, doc_hash, {} },
          "",
          "default-src 'none'; script-src 'self' 'sha256-AAA=' 'sha256-DDD='" },
        { "'self' is appended when absent",
          "script-src https://a.example",
          "",
          { script_hash, {}, {} },
          "",
          "script-src https://a.example 'self' 'sha256-AAA='" },
        { "each placeholder gets its own nonce, left to right, before the hashes",
          "script-src 'self'",
          with("<script nonce=\"", script, "\"></script><script nonce=\"") + script + "\">",
          { script_hash, {}, {} },
          "<script nonce=\"100\"></script><script nonce=\"101\">",
          "script-src 'self' 'nonce-100' 'nonce-101' 'sha256-AAA='" },
        { "style nonces and hashes go to style-src",
          "style-src 'self' 'unsafe-inline'",
          with("<style nonce=\"", style, "\">"),
          { {}, {}, style_hash },
          "<style nonce=\"100\">",
          "style-src 'self' 'unsafe-inline' 'nonce-100' 'sha256-SSS='" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new counter for each row, so its nonces start at 100 whatever ran before.
        auto completed = complete_policy(c.policy, c.document, c.hashes, counting_from(100));
        ASSERT_TRUE(completed);
        EXPECT_EQ(completed->document, c.want_document);
        EXPECT_EQ(completed->policy, c.want_policy);
    }
}

TEST(PolicyCompletion, FreshNoncesOnEveryCompletion)
{
    const std::string document = "<script nonce=\"" + std::string(script_nonce_placeholder) + "\">";
    auto source = counting_from(1);
    // Both calls share one source, so the counter has to carry on from the first to the second: 1
    // and then 2. A counter restarted for each call would give equal policies.
    auto first = complete_policy("script-src 'self'", document, {}, source);
    auto second = complete_policy("script-src 'self'", document, {}, source);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->policy, second->policy);
    EXPECT_NE(first->document, second->document);
}

TEST(PolicyCompletion, RandomSourceFailureIsAnError)
{
    const std::string document = "<script nonce=\"" + std::string(script_nonce_placeholder) + "\">";
    auto completed = complete_policy("script-src 'self'", document, {}, [] {
        return std::expected<std::uint64_t, std::string>(std::unexpected("broken"));
    });
    ASSERT_FALSE(completed);
    EXPECT_EQ(completed.error(), "broken");
}
