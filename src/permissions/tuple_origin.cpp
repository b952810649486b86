/*
 * Folds a failed parse and the opaque "null" into one empty result, so callers have a single case
 * to refuse.
 */
#include "permissions/tuple_origin.h"

#include "url/url.h"

namespace zelvani::permissions {

std::optional<std::string> tuple_origin(std::string_view address)
{
    const auto parsed = url::Url::parse(address);
    if (!parsed)
        return std::nullopt;
    std::string origin = parsed->origin();
    if (origin == "null")
        return std::nullopt;
    return origin;
}

} // namespace zelvani::permissions
