#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace zelvani::bridge {

// Reads JSON text whose arrays and objects nest at most `max_nesting` deep
// (a flat array is 1). The reader itself keeps its own stack, but copying,
// comparing and serialising a value recurse once per level: a page could
// otherwise end the process with a value nested a hundred thousand deep. The
// error is the reader's text, or `too_deep_text` (by default the nesting
// text below).
std::expected<nlohmann::json, std::string> read_json(std::string_view text, std::size_t max_nesting,
                                                     std::string_view too_deep_text = {});
// The same; the string's spare capacity spares the reader a copy of a large
// text (a request body read into room for the largest).
std::expected<nlohmann::json, std::string> read_json_buffer(const std::string& text, std::size_t max_nesting,
                                                            std::string_view too_deep_text = {});

// The same for a request body the caller gives up: a long text in it may
// become part of the value in the body's own buffer (`text` is then left
// empty), so the body is not written out again.
std::expected<nlohmann::json, std::string> read_json_body(std::string&& text, std::size_t max_nesting,
                                                          std::string_view too_deep_text = {});

// Whether `value` nests deeper than `max_nesting`; walks with a stack of its
// own, so it is safe for any value however it was made.
bool nests_deeper_than(const nlohmann::json& value, std::size_t max_nesting);

// "JSON nests deeper than 128 levels", or with another word for "JSON".
std::string nesting_text(std::size_t max_nesting, std::string_view what = "JSON");

} // namespace zelvani::bridge
