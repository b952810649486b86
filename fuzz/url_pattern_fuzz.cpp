// URL patterns: the constructor string and a URL to test against it, one
// per line ("<pattern>\n<input>"); a first byte of "i" asks for ignore-case.
#include "url/url_pattern.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace zelvani::url;
    std::string_view input(reinterpret_cast<const char*>(data), size);
    UrlPatternOptions options;
    if (input.starts_with('i')) {
        options.ignore_case = true;
        input.remove_prefix(1);
    }
    const std::size_t newline = input.find('\n');
    const std::string_view pattern_text = input.substr(0, newline);
    const std::string_view tested = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    auto pattern = UrlPattern::create(pattern_text, std::nullopt, options);
    if (!pattern)
        pattern = UrlPattern::create(pattern_text, "https://app.example/base/", options);
    if (!pattern)
        return 0;

    // What the standard promises: test() and exec() agree, and a URL string
    // matches exactly as the URL it parses to, with the same component inputs.
    const bool matched = pattern->test(tested);
    const auto result = pattern->exec(tested);
    if (matched != result.has_value())
        std::abort();
    if (const auto url = Url::parse(tested)) {
        if (pattern->test(*url) != matched)
            std::abort();
        const auto url_result = pattern->exec(*url);
        if (url_result.has_value() != matched)
            std::abort();
        if (matched
            && (url_result->hostname.input != result->hostname.input
                || url_result->pathname.input != result->pathname.input
                || url_result->search.input != result->search.input))
            std::abort();
    }

    // The component strings are only reported, never promised to compile
    // again: the standard escapes no "[" in a generated hostname ("\[" comes
    // back as "["), and a fixed part that canonicalises to nothing leaves two
    // wildcards side by side ("*\t*+" comes back as "**+"). Rebuilding still
    // runs, so the sanitizers see that path.
    UrlPatternInit init;
    init.protocol = std::string(pattern->protocol());
    init.username = std::string(pattern->username());
    init.password = std::string(pattern->password());
    init.hostname = std::string(pattern->hostname());
    init.port = std::string(pattern->port());
    init.pathname = std::string(pattern->pathname());
    init.search = std::string(pattern->search());
    init.hash = std::string(pattern->hash());
    if (const auto rebuilt = UrlPattern::create(init, options))
        (void)rebuilt->test(tested);
    return 0;
}
