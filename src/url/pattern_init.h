#pragma once

#include <expected>

#include "url/url_pattern.h"
#include "url_error.h"

namespace zelvani::url {

// Whether an init describes a pattern (values stay pattern syntax) or a URL
// to match (values are canonicalised like URL components).
enum class InitKind : unsigned char { pattern, url };

// Fills in components from the init's base URL and normalises each one.
// Unset components of the result stay unset for a pattern and "" for a URL.
std::expected<UrlPatternInit, ParseError> process_init(const UrlPatternInit& init, InitKind kind);

} // namespace zelvani::url
