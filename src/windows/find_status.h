#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zelvani::windows {

// The find bar's texts, in Dutch like the start page.
inline constexpr std::string_view find_placeholder = "Zoeken op de pagina";
// What a screen reader calls the bar: what it is for, as its entry says.
inline constexpr std::string_view find_bar_name = find_placeholder;
inline constexpr std::string_view find_not_found = "Niet gevonden";
inline constexpr std::string_view find_previous_label = "Vorige overeenkomst";
inline constexpr std::string_view find_next_label = "Volgende overeenkomst";
inline constexpr std::string_view find_close_label = "Zoeken sluiten";

// The most matches the engine counts; past it the bar says "Meer dan 1000".
inline constexpr std::uint32_t find_max_matches = 1000;

// Which match of how many is selected. The engine reports how many matches
// there are but not which one it selected, so the bar counts along: a new
// search selects the first, and each step moves one on or back, wrapping as
// the engine's search does.
class FindPosition {
public:
    // A new search found `count` matches (zero: none; more than
    // `find_max_matches`: too many to count).
    void found(std::uint32_t count);
    void next();
    void previous();
    // Nothing searched, or the search text emptied.
    void clear();

    // "3 van 12", "Niet gevonden", "Meer dan 1000", or empty while nothing
    // is searched.
    std::string text() const;

private:
    bool m_searched = false;
    std::uint32_t m_count = 0;
    std::uint32_t m_current = 0; // 1-based; 0 when nothing is selected
};

} // namespace zelvani::windows
