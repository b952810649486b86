#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvani::bridge {

// The "type/subtype" of a Content-Type value, lower-cased, without its
// parameters: "application/json; charset=utf-8" gives "application/json".
// Empty when the value does not parse as a media type.
std::optional<std::string> parse_media_type(std::string_view value);

} // namespace zelvani::bridge
