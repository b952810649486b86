#pragma once

#include <string>
#include <string_view>

namespace zelvani::connect {

// The value of an Authorization header for HTTP Basic authentication:
// "Basic " + Base64 of user-id ":" password, bytes taken as they are.
std::string basic_authorization(std::string_view user, std::string_view password);

} // namespace zelvani::connect
