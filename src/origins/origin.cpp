#include "origins/origin.h"

namespace zelvani::origins {

Origin::Origin(std::string serialisation, std::string scheme, std::string hostname)
    : m_serialisation(std::move(serialisation)),
      m_scheme(std::move(scheme)),
      m_hostname(std::move(hostname))
{
}

std::optional<Origin> Origin::of(const url::Url& address)
{
    const std::string_view scheme = address.scheme();
    if (scheme == "blob") {
        const auto maker = url::Url::parse(address.pathname());
        if (!maker || (maker->scheme() != "http" && maker->scheme() != "https"))
            return std::nullopt;
        return of(*maker);
    }
    // The engine gives the start page this origin, though the URL parser
    // calls every address of a scheme it does not know opaque.
    if (scheme == local_scheme) {
        if (!address.has_host() || address.hostname() != "localhost")
            return std::nullopt;
        return Origin(std::string(local_origin), std::string(local_scheme), "localhost");
    }
    if (!address.is_special() || scheme == "file" || !address.has_host())
        return std::nullopt;
    return Origin(address.origin(), std::string(scheme), std::string(address.hostname()));
}

std::optional<Origin> Origin::of_address(std::string_view address)
{
    const auto parsed = url::Url::parse(address);
    return parsed ? of(*parsed) : std::nullopt;
}

std::optional<Origin> Origin::parse(std::string_view serialisation)
{
    auto origin = of_address(serialisation);
    if (!origin || origin->serialisation() != serialisation)
        return std::nullopt;
    return origin;
}

} // namespace zelvani::origins
