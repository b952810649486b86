#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelvani::bridge {

// JSON objects and arrays longer than this reach the page through
// JSON.parse of a string literal, which engines parse much faster than the
// same value written as a script literal.
inline constexpr std::size_t json_parse_threshold = 10240;
// The longest string a JavaScript engine is sure to build; a JSON.parse form
// of this size or more could not be evaluated, so the plain text is used.
inline constexpr std::size_t json_parse_form_limit = 1073741822;

// "JSON.parse('" + the text with "\" and "'" escaped + "')". The text must
// be JSON as the shell writes it (no raw line breaks), so the result is one
// string literal and nothing inside it can end the literal early.
std::string json_parse_form(std::string_view json_text);

// The expression that carries a JSON value in a reply script: plain JSON
// text, or the JSON.parse form for long objects and arrays.
std::string reply_value(std::string_view json_text);

// "window.<bridge>.runCallback(<id>, <value>)"; `value` is already a script
// expression.
std::string run_callback_script(std::uint32_t callback_id, std::string_view value_expression);

// "[1,2,255]": the bytes as a JSON array of numbers.
std::string byte_array_json(std::string_view bytes);

// Logs `text` as a console error in the page; the text goes in as a JSON
// string literal, so it stays text whatever it holds.
std::string console_error_script(std::string_view text);

// Makes the page fetch a parked reply and run `callback_id` with it.
std::string fetch_channel_data_script(std::uint32_t callback_id, std::uint32_t data_id);

} // namespace zelvani::bridge
