/*
 * Small text tests and path edits for URL parsing. The path functions treat a stored "/seg/seg"
 * string as a list in which each '/' starts a segment, so "" has no segments and "/" has one empty
 * segment. shorten_path builds on the drive letter and segment tests, and clean_input prepares raw
 * text.
 */
#include "parser_text.h"

#include "support/ascii.h"

namespace zelvani::url {
namespace {

bool is_c0_control_or_space(char c)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // controls.
    return static_cast<unsigned char>(c) <= 0x20;
}

} // namespace

bool is_windows_drive_letter(std::string_view s)
{
    return s.size() == 2 && support::is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s)
{
    return s.size() == 2 && support::is_ascii_alpha(s[0]) && s[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view s)
{
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) {
        return false;
    }
    // The third character decides: "C:/x" and "C|" qualify, "C:x" does not.
    return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

bool is_single_dot_segment(std::string_view s)
{
    return s == "." || support::equals_ignoring_ascii_case(s, "%2e");
}

bool is_double_dot_segment(std::string_view s)
{
    using support::equals_ignoring_ascii_case;
    return s == ".." || equals_ignoring_ascii_case(s, ".%2e") || equals_ignoring_ascii_case(s, "%2e.")
        || equals_ignoring_ascii_case(s, "%2e%2e");
}

// The path of a record is "/seg/seg"; these read it as a list.
std::string_view first_segment(std::string_view path)
{
    if (path.empty()) {
        return {};
    }
    // The search starts at 1 to skip the leading slash: in "/a/b" it finds index 2, and the
    // segment is "a".
    const std::size_t end = path.find('/', 1);
    return path.substr(1, end == std::string_view::npos ? end : end - 1);
}

bool path_has_single_segment(std::string_view path)
{
    return !path.empty() && path.find('/', 1) == std::string_view::npos;
}

void shorten_path(UrlRecord& url)
{
    // A file path of just "/C:" is left alone, so ".." cannot climb above the drive.
    if (url.scheme == "file" && path_has_single_segment(url.path)
        && is_normalized_windows_drive_letter(first_segment(url.path))) {
        return;
    }
    if (!url.path.empty()) {
        // Removes the last segment with its slash: "/a/b" becomes "/a", and "/a" becomes "". A
        // path that is not empty must contain a '/', or erase would throw.
        url.path.erase(url.path.rfind('/'));
    }
}

std::string_view clean_input(std::string_view input, bool strip_ends, std::string& storage)
{
    if (strip_ends) {
        while (!input.empty() && is_c0_control_or_space(input.front())) {
            input.remove_prefix(1);
        }
        while (!input.empty() && is_c0_control_or_space(input.back())) {
            input.remove_suffix(1);
        }
    }
    bool has_tab_or_newline = false;
    for (char c : input) {
        has_tab_or_newline = has_tab_or_newline || c == '\t' || c == '\n' || c == '\r';
    }
    if (!has_tab_or_newline) {
        return input;
    }
    storage.reserve(input.size());
    // The text is appended, so storage must arrive empty, and it must outlive the returned view.
    for (char c : input) {
        if (c != '\t' && c != '\n' && c != '\r') {
            storage += c;
        }
    }
    return storage;
}

} // namespace zelvani::url
