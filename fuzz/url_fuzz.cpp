// URL parsing and serialisation. Whatever parses must serialise to a text
// that parses back to the same URL, component by component.
#include "url/url.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using zelvani::url::Url;

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void check_round_trip(const Url& url)
{
    const auto again = Url::parse(url.href());
    require(again.has_value());
    require(*again == url);
    require(again->scheme() == url.scheme() && again->username() == url.username()
            && again->password() == url.password() && again->hostname() == url.hostname() && again->port() == url.port()
            && again->pathname() == url.pathname() && again->query() == url.query()
            && again->fragment() == url.fragment() && again->has_host() == url.has_host()
            && again->has_opaque_path() == url.has_opaque_path() && again->port_number() == url.port_number()
            && again->origin() == url.origin());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    static const Url base = Url::parse("https://user:pass@app.example:8443/a/b/c?q=1#f").value();

    if (const auto url = Url::parse(input))
        check_round_trip(*url);
    if (const auto relative = Url::parse(input, &base))
        check_round_trip(*relative);
    // The first line as a base for the rest, so bases of every kind are tried.
    if (const std::size_t newline = input.find('\n'); newline != std::string_view::npos) {
        if (const auto own_base = Url::parse(input.substr(0, newline))) {
            if (const auto url = Url::parse(input.substr(newline + 1), &*own_base))
                check_round_trip(*url);
        }
    }
    return 0;
}
