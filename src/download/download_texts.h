#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zelvani::download {

// What the download bar and the notification say, in Dutch like the start
// page. `name` is the file's name as it is saved.

// While it runs: the share done when the size is known, else the amount so far.
std::string progress_text(std::string_view name, std::uint64_t received, std::optional<std::uint64_t> total);
std::string finished_text(std::string_view name);
std::string failed_text(std::string_view name);
// Complete, but the file could not take its name and keeps the temporary
// one, `kept`.
std::string kept_text(std::string_view name, std::string_view kept);

// The bar's controls: "Openen", "Map tonen", and the close button, which
// shows an icon and is named for screen readers.
inline constexpr std::string_view open_label = "Openen";
inline constexpr std::string_view show_folder_label = "Map tonen";
inline constexpr std::string_view close_label = "Sluiten";
// What a screen reader calls each row of the bar.
inline constexpr std::string_view bar_name = "Downloads";

} // namespace zelvani::download
