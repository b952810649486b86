#pragma once

#include <string>
#include <string_view>

#include "url_record.h"

// Text tests and path-list operations used by the URL state machine.
namespace zelvani::url {

bool is_windows_drive_letter(std::string_view s);
bool is_normalized_windows_drive_letter(std::string_view s);
// At the start of `s`, followed by the end or a path/query/fragment delimiter.
bool starts_with_windows_drive_letter(std::string_view s);
bool is_single_dot_segment(std::string_view s);
bool is_double_dot_segment(std::string_view s);

// A record's list path is kept as "/seg/seg"; these read and edit it as a list.
std::string_view first_segment(std::string_view path);
bool path_has_single_segment(std::string_view path);
void shorten_path(UrlRecord& url);

// Removes tabs and newlines, and leading/trailing C0 controls and spaces
// when `strip_ends`. Returns `input` itself, without copying, when there is
// nothing to remove; otherwise the cleaned text is built in `storage`.
std::string_view clean_input(std::string_view input, bool strip_ends, std::string& storage);

} // namespace zelvani::url
