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

    // test() and exec() must agree, on strings and on parsed URLs.
    const bool matched = pattern->test(tested);
    if (matched != pattern->exec(tested).has_value())
        std::abort();
    if (const auto url = Url::parse(tested)) {
        if (pattern->test(*url) != matched)
            std::abort();
    }

    // A pattern rebuilt from its own component strings must be accepted.
    UrlPatternInit init;
    init.protocol = std::string(pattern->protocol());
    init.username = std::string(pattern->username());
    init.password = std::string(pattern->password());
    init.hostname = std::string(pattern->hostname());
    init.port = std::string(pattern->port());
    init.pathname = std::string(pattern->pathname());
    init.search = std::string(pattern->search());
    init.hash = std::string(pattern->hash());
    if (!UrlPattern::create(init, options))
        std::abort();
    return 0;
}
