#pragma once

#include <cstddef>
#include <string_view>

// Character classes of ASCII alone, whatever the C locale says. They take an
// int so that a reader's end-of-input value (-1) and bytes above 0x7f, read
// as a negative char, simply fall outside every class.
namespace zelvani::support {

constexpr bool is_ascii_digit(int c)
{
    return c >= '0' && c <= '9';
}

constexpr bool is_ascii_alpha(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool is_ascii_alphanumeric(int c)
{
    return is_ascii_digit(c) || is_ascii_alpha(c);
}

// The value of a hex digit of either case, or -1 for anything else.
constexpr int hex_digit_value(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr bool is_ascii_hex_digit(int c)
{
    return hex_digit_value(c) >= 0;
}

constexpr char ascii_lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool equals_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ascii_lower(a[i]) != ascii_lower(b[i]))
            return false;
    }
    return true;
}

} // namespace zelvani::support
