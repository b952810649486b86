#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

#include "url_error.h"

namespace zelvani::url {

enum class TokenType : std::uint8_t {
    open,           // {
    close,          // }
    regexp,         // (...)
    name,           // :name
    character,      // any other valid code point
    escaped_char,   // \x
    other_modifier, // ? or +
    asterisk,       // *
    end,
    invalid_char,
};

// `index` and `value` are byte offsets/views into the tokenised input, which
// must outlive the tokens.
struct Token {
    TokenType type = TokenType::invalid_char;
    std::size_t index = 0;
    std::string_view value;
};

enum class TokenizePolicy : std::uint8_t { strict, lenient };

std::expected<std::vector<Token>, ParseError> tokenize(std::string_view input, TokenizePolicy policy);

// JavaScript identifier rules, which group names follow.
bool is_valid_name_code_point(char32_t code_point, bool first);

} // namespace zelvani::url
