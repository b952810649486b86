#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvani::permissions {

// The ASCII serialisation of the origin of `address` ("https://host:8443"),
// or nullopt when it does not parse or its origin is opaque (data:,
// about:blank, file:): every opaque origin serialises as "null", yet no two
// of them are the same origin, so none may ask or be remembered.
std::optional<std::string> tuple_origin(std::string_view address);

} // namespace zelvani::permissions
