#pragma once

#include <string_view>

namespace zelvani::content {

// The type a file signature reveals, or "" when the leading bytes say nothing
// (plain text, style sheets and scripts among them).
std::string_view sniff_content_type(std::string_view body);

// The type for a file name's extension; anything unknown is served as HTML,
// a name without any "." as opaque bytes.
std::string_view content_type_for_extension(std::string_view path);

// The type a served file gets: the signature first (SVG excepted, which only
// its name tells apart from other XML), then the extension.
std::string_view choose_content_type(std::string_view body, std::string_view path);

} // namespace zelvani::content
