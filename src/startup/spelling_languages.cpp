/*
 * Turns locale names into dictionary tags and picks at most one per language. Each name is trimmed
 * and checked, then queued as Dutch or other in its given order; both queues pass through one
 * filter that asks the caller about dictionaries, Dutch first.
 */
#include "startup/spelling_languages.h"

#include "support/ascii.h"

#include <algorithm>
#include <optional>

namespace zelvani::startup {

namespace {

constexpr std::string_view dutch = "nl";

constexpr bool is_lower_letter(char c)
{
    return support::is_ascii_alpha(c) && support::ascii_lower(c) == c;
}

constexpr bool is_letter_or_digit(char c)
{
    return support::is_ascii_alphanumeric(c);
}

// "nl_BE.UTF-8@euro" as the tag "nl_BE"; nothing for what is no
// language: "C", "POSIX", or text a dictionary lookup should not see.
std::optional<std::string> language_tag(std::string_view name)
{
    // With neither mark present the search gives npos, and substr keeps the whole name.
    name = name.substr(0, name.find_first_of(".@"));
    const auto underscore = name.find('_');
    const std::string_view language = name.substr(0, underscore);
    // The length test alone drops "C" (1) and "POSIX" (5).
    if (language.size() < 2 || language.size() > 3 || !std::ranges::all_of(language, is_lower_letter))
        return std::nullopt;
    if (underscore != std::string_view::npos) {
        const std::string_view region = name.substr(underscore + 1);
        // An empty region ("nl_") fails here, as does a second underscore.
        if (region.size() < 2 || region.size() > 3 || !std::ranges::all_of(region, is_letter_or_digit))
            return std::nullopt;
    }
    return std::string(name);
}

std::string_view language_of(std::string_view tag)
{
    return tag.substr(0, tag.find('_'));
}

} // namespace

std::vector<std::string> spelling_languages(std::span<const std::string> locale_names,
                                            const std::function<bool(std::string_view tag)>& has_dictionary)
{
    std::vector<std::string> dutch_tags;
    std::vector<std::string> other_tags;
    for (const auto& name : locale_names) {
        if (auto tag = language_tag(name))
            (language_of(*tag) == dutch ? dutch_tags : other_tags).push_back(std::move(*tag));
    }
    // Added last, so a regional form is tried before it, and Dutch is tried even when no locale
    // name is Dutch.
    dutch_tags.emplace_back(dutch);

    std::vector<std::string> chosen;
    const auto consider = [&](const std::string& tag) {
        const auto same_language = [&](const std::string& taken) { return language_of(taken) == language_of(tag); };
        // A tag without a dictionary leaves its language open: if "nl_BE" has none, "nl" still
        // gets its turn.
        if (std::ranges::none_of(chosen, same_language) && has_dictionary(tag))
            chosen.push_back(tag);
    };
    std::ranges::for_each(dutch_tags, consider);
    std::ranges::for_each(other_tags, consider);
    return chosen;
}

} // namespace zelvani::startup
