#pragma once

#include "origins/origin.h"
#include "url/url.h"

#include <optional>
#include <string>
#include <vector>

namespace zelvani::connect {

// The origins window `main` may show after a connect: the application
// address's origin first, then the sign-in issuer's origin when the issuer
// parses as an https URL. Any other issuer is dropped without notice, since
// the server's document is not ours to validate. The list is not
// deduplicated: an issuer on the application's own origin appears twice.
// Empty when the application address has no origin of its own to show.
std::vector<origins::Origin> allowed_origins(const url::Url& app_address, const std::optional<std::string>& issuer);

} // namespace zelvani::connect
