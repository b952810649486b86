#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvani::download {

// The longest name the shell gives a downloaded file, in bytes. File systems
// take 255; the rest leaves room for a number (" (12)") and the temporary
// name's additions (temporary_name).
inline constexpr std::size_t max_name_bytes = 200;

// The name a download is saved under when the response, the page's
// `download` attribute and the address give none the shell can use.
inline constexpr std::string_view fallback_name = "download";

// Makes the name a server or a page suggests safe to create in the Downloads
// folder: only its last path component is kept (after "/" or "\"), control
// characters and invalid UTF-8 become "_", leading dots and spaces and
// trailing spaces go, and a long name is cut at a character boundary, keeping
// a short extension. What remains never names another folder, a hidden file,
// "." or ".."; an empty result becomes `fallback_name`.
std::string safe_file_name(std::string_view suggested);

// "uitslagen.csv" numbered 1 is "uitslagen (1).csv"; number 0 is the name
// itself. The number goes before the last extension, or at the end of a
// name without one.
std::string numbered_name(std::string_view name, unsigned number);

// The name a running download is written under, next to the final one: a
// hidden file (leading dot) that names the download, with `token` keeping
// two downloads of one name apart.
std::string temporary_name(std::string_view name, std::string_view token);

} // namespace zelvani::download
