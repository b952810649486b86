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
    // The engine gives the start page this origin, though the URL parser
    // calls every address of a scheme it does not know opaque.
    if (address.scheme() == local_scheme) {
        if (!address.has_host() || address.hostname() != "localhost")
            return std::nullopt;
        return Origin(std::string(local_origin), std::string(local_scheme), "localhost");
    }
    // The parser's rule, a blob: address's maker's included; "null" is its
    // word for every opaque origin, and the only place it is read.
    std::string serialisation = address.origin();
    if (serialisation == "null")
        return std::nullopt;
    // A tuple origin's serialisation is an address of its own, whose scheme
    // and host are the origin's.
    const auto tuple = url::Url::parse(serialisation);
    if (!tuple)
        return std::nullopt;
    return Origin(std::move(serialisation), std::string(tuple->scheme()), std::string(tuple->hostname()));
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
