#pragma once

#include <string_view>

namespace zelvani::connect {

// The public web roots the server check trusts: a PEM bundle of Mozilla's
// root program, as Debian's ca-certificates packages it, compiled into the
// executable at build time. Reconfigure the build to refresh it after the
// package is updated.
std::string_view builtin_trust_roots();

} // namespace zelvani::connect
