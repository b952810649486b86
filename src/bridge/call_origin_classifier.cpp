#include "bridge/call_origin_classifier.h"

#include "content/local_content.h"

namespace zelvani::bridge {

namespace {

constexpr std::string_view local_host = "localhost";
static_assert(content::local_origin.substr(content::local_scheme.size()) == "://localhost",
              "the local-content origin is the local scheme on host localhost");

} // namespace

config::CallOrigin classify_call_origin(const url::Url& origin_url, const ContentSchemes& extra_schemes)
{
    // Same scheme and host covers "same scheme, host and port" too: the
    // local origin has no port of its own to compare.
    if (origin_url.scheme() == content::local_scheme && origin_url.hostname() == local_host)
        return config::CallOrigin::local();
    if (extra_schemes.contains(origin_url.scheme()))
        return config::CallOrigin::local();
    return config::CallOrigin::remote(origin_url);
}

} // namespace zelvani::bridge
