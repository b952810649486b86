#include "connect/allowed_origins.h"

namespace zelvani::connect {

std::vector<origins::Origin> allowed_origins(const url::Url& app_address, const std::optional<std::string>& issuer)
{
    const auto app = origins::Origin::of(app_address);
    if (!app)
        return {};
    std::vector<origins::Origin> list { *app };
    if (issuer) {
        // Only https: an issuer reached over plain http could be rewritten in
        // transit, so its pages are never admitted into the window.
        const auto parsed = url::Url::parse(*issuer);
        if (const auto origin = parsed ? origins::Origin::of(*parsed) : std::nullopt;
            origin && origin->scheme() == "https")
            list.push_back(*origin);
    }
    return list;
}

} // namespace zelvani::connect
