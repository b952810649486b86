#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zelvani::startup {

// The languages the web app's text fields are spell-checked in, in order:
// Dutch first, as the web app is Dutch, then the user's own, each at most
// once. `locale_names` are the user's languages as the C library's rules
// list them from LANGUAGE, LC_ALL, LC_MESSAGES and LANG, most preferred
// first, each with its less specific forms after it ("nl_BE.UTF-8",
// "nl_BE", "nl.UTF-8", "nl", "C"). The character set and any "@modifier"
// are dropped, "C", "POSIX" and anything that is not a language tag are
// left out. Of each language only the first tag for which
// `has_dictionary` says a dictionary is installed is taken (the user's
// "nl_BE" before the plain "nl"); a language without one is left out, so
// the result may be empty.
std::vector<std::string> spelling_languages(std::span<const std::string> locale_names,
                                            const std::function<bool(std::string_view tag)>& has_dictionary);

} // namespace zelvani::startup
