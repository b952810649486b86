#include "connect/allowed_origins.h"

namespace zelvani::connect {

std::vector<std::string> allowed_origins(const url::Url& app_address, const std::optional<std::string>& issuer)
{
    std::vector<std::string> origins { app_address.origin() };
    if (issuer) {
        // Only https: an issuer reached over plain http could be rewritten in
        // transit, so its pages are never admitted into the window.
        if (const auto parsed = url::Url::parse(*issuer); parsed && parsed->scheme() == "https")
            origins.push_back(parsed->origin());
    }
    return origins;
}

} // namespace zelvani::connect
