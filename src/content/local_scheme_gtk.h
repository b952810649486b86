#pragma once

#include "content/local_content.h"

#include <webkit2/webkit2.h>

namespace zelvani::content {

// Registers the local-content scheme on `context` and marks it secure, so the
// start page is a secure context. The handler keeps its own copy of the policy
// text and reads the constant asset table. Main thread only; once per context.
void register_local_scheme(WebKitWebContext* context, const AssetTable& table, std::string_view policy);

} // namespace zelvani::content
