/*
 * Rewrites a Content-Security-Policy for one HTML document so that its marked scripts and styles
 * may run. The policy text is parsed into directives, the placeholders in the document are
 * replaced by nonces, and the same nonces are added to the matching directive before everything is
 * joined into text again. Scripts are handled before styles, so the nonce source is drawn on in
 * that order.
 */
#include "content/policy_completion.h"

#include <algorithm>
#include <vector>

namespace zelvani::content {

namespace {

struct Directive {
    std::string name;
    std::vector<std::string> sources;
};

std::string_view trim(std::string_view text)
{
    constexpr std::string_view space = " \t\r\n\f";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Splits at semicolons and then at spaces, dropping empty pieces: `img-src *; ; script-src 'self'`
// gives two directives with one source each. Directives keep their order, and a repeated name is
// kept twice.
std::vector<Directive> parse_policy(std::string_view policy)
{
    std::vector<Directive> directives;
    while (!policy.empty()) {
        const std::size_t semicolon = policy.find(';');
        const std::string_view text = trim(policy.substr(0, semicolon));
        policy = semicolon == std::string_view::npos ? std::string_view {} : policy.substr(semicolon + 1);
        if (text.empty())
            continue;
        Directive directive;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t space = text.find(' ', start);
            const std::string_view word = text.substr(start, space == std::string_view::npos ? space : space - start);
            // The text is trimmed and not empty, so its first word is never empty and becomes the
            // name; later empty words come from runs of spaces.
            if (directive.name.empty())
                directive.name = word;
            else if (!word.empty())
                directive.sources.emplace_back(word);
            if (space == std::string_view::npos)
                break;
            start = space + 1;
        }
        directives.push_back(std::move(directive));
    }
    return directives;
}

std::string serialise(const std::vector<Directive>& directives)
{
    std::string out;
    for (const auto& directive : directives) {
        if (!out.empty())
            out += "; ";
        out += directive.name;
        for (const auto& source : directive.sources) {
            out += ' ';
            out += source;
        }
    }
    return out;
}

// Replaces each occurrence of `placeholder`, left to right, with its own nonce.
std::expected<std::vector<std::uint64_t>, std::string> fill_nonces(std::string& document, std::string_view placeholder,
                                                                   const NonceSource& nonce)
{
    std::vector<std::uint64_t> nonces;
    std::size_t at = 0;
    while ((at = document.find(placeholder, at)) != std::string::npos) {
        auto value = nonce();
        // The document may be half filled at this point; complete_policy works on its own copy and
        // drops it.
        if (!value)
            return std::unexpected(value.error());
        const std::string text = std::to_string(*value);
        document.replace(at, placeholder.size(), text);
        // Go on behind the inserted digits, so the search doesn't run over text already filled in.
        at += text.size();
        nonces.push_back(*value);
    }
    return nonces;
}

void extend_directive(std::vector<Directive>& directives, std::string_view name,
                      const std::vector<std::uint64_t>& nonces, std::span<const std::string_view> first_hashes,
                      std::span<const std::string_view> more_hashes)
{
    // With nothing to allow, the policy stays as configured. Adding a script-src for no reason
    // would stop the browser from falling back on default-src.
    if (nonces.empty() && first_hashes.empty() && more_hashes.empty())
        return;
    auto found = std::ranges::find(directives, name, &Directive::name);
    if (found == directives.end()) {
        directives.push_back(Directive { std::string(name), {} });
        // push_back may move the vector's storage, so the iterator is taken afresh.
        found = directives.end() - 1;
    }
    auto& sources = found->sources;
    if (std::ranges::find(sources, "'self'") == sources.end())
        sources.emplace_back("'self'");
    // The same decimal form as in fill_nonces: 42 in the document must meet `'nonce-42'` in the
    // policy, or the browser refuses the element.
    for (std::uint64_t value : nonces)
        sources.push_back("'nonce-" + std::to_string(value) + "'");
    for (std::string_view hash : first_hashes)
        sources.emplace_back(hash);
    for (std::string_view hash : more_hashes)
        sources.emplace_back(hash);
}

} // namespace

std::expected<CompletedDocument, std::string> complete_policy(std::string_view policy, std::string document,
                                                              const PolicyHashes& hashes, const NonceSource& nonce)
{
    auto directives = parse_policy(policy);

    auto script_nonces = fill_nonces(document, script_nonce_placeholder, nonce);
    if (!script_nonces)
        return std::unexpected(script_nonces.error());
    extend_directive(directives, "script-src", *script_nonces, hashes.global_scripts, hashes.document_scripts);

    auto style_nonces = fill_nonces(document, style_nonce_placeholder, nonce);
    if (!style_nonces)
        return std::unexpected(style_nonces.error());
    extend_directive(directives, "style-src", *style_nonces, hashes.styles, {});

    return CompletedDocument { std::move(document), serialise(directives) };
}

} // namespace zelvani::content
