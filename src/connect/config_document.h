#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvani::connect {

// The sign-in issuer named by the server's configuration document: the
// string at "oidc" → "issuer" when the whole text is one JSON object of that
// shape. Anything else (not JSON, trailing text, another shape or type) means
// no issuer; a broken document never fails a connect.
std::optional<std::string> sign_in_issuer(std::string_view document);

} // namespace zelvani::connect
