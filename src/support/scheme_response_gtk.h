#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <utility>
#include <vector>

namespace zelvani::support {

// Finishes `request` with a complete HTTP answer. A "Content-Type" among the
// headers also becomes the response's content type. Main thread only.
void finish_scheme_request(WebKitURISchemeRequest* request, int status,
                           const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body);

} // namespace zelvani::support
