#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zelvani::bridge {

// Most page calls carry one flat object of texts and flags (`{}`, a title and
// a body): this reads just that, straight from the text, to the value the
// library's reader gives. Its members must be strings without escapes, true,
// false or null, in valid UTF-8; anything else (a number, an escape, a nested
// value, a fault) is left to the general readers, so nothing about faults or
// numbers needs saying twice.
std::optional<nlohmann::json> read_flat_object(std::string_view text);

// The same for a text the caller gives up: its longest string, when long,
// becomes that member's value in the text's own buffer, moved to the front,
// instead of a copy in fresh memory (a megabyte body is written once, not
// twice). `text` is left empty when taken, and as it was otherwise.
std::optional<nlohmann::json> read_flat_object_taking(std::string& text);

} // namespace zelvani::bridge
