#include "download/file_name.h"

#include "support/text.h"

namespace zelvani::download {

namespace {

// An extension longer than this is taken for part of the name when a long
// name is cut.
constexpr std::size_t max_kept_extension_bytes = 16;

constexpr std::string_view encoded_replacement = "\xef\xbf\xbd";

bool is_control(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

// Everything after the last separator of either kind: a server's
// "exports/2024/uitslagen.csv" is saved as "uitslagen.csv".
std::string_view last_component(std::string_view name)
{
    const std::size_t separator = name.find_last_of("/\\");
    return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

// Control characters and invalid bytes (a NUL included) become "_".
std::string printable(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t start = at;
        const char32_t c = support::decode_utf8(name, at);
        const std::string_view bytes = name.substr(start, at - start);
        const bool invalid = c == support::replacement_character && bytes != encoded_replacement;
        if (invalid || is_control(c))
            out += '_';
        else
            out.append(bytes);
    }
    return out;
}

// The longest prefix of `text` within `limit` bytes that ends on a character
// boundary (the text is valid UTF-8 here).
std::string_view prefix_within(std::string_view text, std::size_t limit)
{
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + support::utf8_sequence_length(text, end);
        if (next > limit)
            break;
        end = next;
    }
    return text.substr(0, end);
}

// Where the last extension starts (its dot), or npos. A dot that starts the
// name is no extension's.
std::size_t extension_start(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || dot == 0 ? std::string_view::npos : dot;
}

std::string shortened(std::string_view name)
{
    if (name.size() <= max_name_bytes)
        return std::string(name);
    const std::size_t dot = extension_start(name);
    const std::string_view extension = dot != std::string_view::npos && name.size() - dot <= max_kept_extension_bytes
        ? name.substr(dot)
        : std::string_view();
    std::string out(prefix_within(name, max_name_bytes - extension.size()));
    out += extension;
    return out;
}

std::string_view trimmed(std::string_view name)
{
    const std::size_t first = name.find_first_not_of(". ");
    if (first == std::string_view::npos)
        return {};
    name.remove_prefix(first);
    return name.substr(0, name.find_last_not_of(' ') + 1);
}

} // namespace

std::string safe_file_name(std::string_view suggested)
{
    const std::string clean = printable(last_component(suggested));
    // Trimmed again after cutting, which may end the name on a space.
    const std::string cut = shortened(trimmed(clean));
    const std::string name(trimmed(cut));
    if (name.empty())
        return std::string(fallback_name);
    return name;
}

std::string numbered_name(std::string_view name, unsigned number)
{
    if (number == 0)
        return std::string(name);
    const std::string label = " (" + std::to_string(number) + ")";
    const std::size_t dot = extension_start(name);
    if (dot == std::string_view::npos)
        return std::string(name) + label;
    return std::string(name.substr(0, dot)) + label + std::string(name.substr(dot));
}

std::string temporary_name(std::string_view name, std::string_view token)
{
    return "." + std::string(name) + "." + std::string(token) + ".part";
}

} // namespace zelvani::download
