#pragma once

#include <expected>
#include <string_view>

#include "url/url_pattern.h"
#include "url_error.h"

namespace zelvani::url {

// Splits a pattern written as one URL-like string ("https://*.example/:id")
// into its components.
std::expected<UrlPatternInit, ParseError> parse_constructor_string(std::string_view input);

} // namespace zelvani::url
