/*
 * Checks how locale names become the list of spelling dictionaries to use. spelling_languages
 * takes the names and a function that says whether a dictionary is there, so the tests need none
 * installed. Dutch comes first if it has a dictionary, other languages follow in the order of the
 * names, and each language gives at most one entry.
 */
#include "startup/spelling_languages.h"

#include <gtest/gtest.h>

#include <set>

using namespace zelvani::startup;

namespace {

// The locale names the C library's rules give for each setting, as the
// glue reads them: the most specific first, then the plainer forms.
std::vector<std::string> names(std::initializer_list<const char*> list)
{
    // A pointer into the list cannot become a string, so the braces choose the vector's range
    // constructor, which makes a string of each name.
    return { list.begin(), list.end() };
}

TEST(SpellingLanguages, Table)
{
    // What hunspell-nl and an English dictionary install.
    const std::set<std::string, std::less<>> installed { "nl", "nl_NL", "nl_BE", "en_US", "en_GB", "de" };
    // std::less<> in the set lets contains take the string_view without building a string.
    const auto has = [&](std::string_view tag) { return installed.contains(tag); };

    struct Case {
        const char* why;
        std::vector<std::string> locale_names;
        std::vector<std::string> want;
    };
    // With de_DE, de and nl_NL among the names, de_DE has no dictionary, de has, and nl_NL moves
    // to the front: nl_NL, de. With en_GB before en_US, the second is left out although installed,
    // as English is already served.
    const Case cases[] = {
        { "no locale: Dutch alone", names({ "C" }), { "nl" } },
        { "C.UTF-8, as the tests run", names({ "C.UTF-8", "C" }), { "nl" } },
        { "POSIX", names({ "POSIX" }), { "nl" } },
        { "an English user: Dutch first, then theirs",
          names({ "en_US.UTF-8", "en_US", "en.UTF-8", "en", "C" }),
          { "nl", "en_US" } },
        { "a Flemish user: their Dutch, once", names({ "nl_BE.UTF-8", "nl_BE", "nl.UTF-8", "nl", "C" }), { "nl_BE" } },
        { "a Dutch user after another language",
          names({ "de_DE.UTF-8", "de_DE", "de", "nl_NL.UTF-8", "nl_NL", "nl", "C" }),
          { "nl_NL", "de" } },
        { "a region without a dictionary falls back to the language", names({ "de_AT", "de", "C" }), { "nl", "de" } },
        { "a language without a dictionary is left out", names({ "fr_FR.UTF-8", "fr_FR", "fr", "C" }), { "nl" } },
        { "LANGUAGE's list, each language once",
          names({ "en_GB", "en", "en_US", "de", "en", "C" }),
          { "nl", "en_GB", "de" } },
        { "a modifier", names({ "nl_NL.UTF-8@euro", "nl_NL@euro", "nl_NL", "nl", "C" }), { "nl_NL" } },
        { "nothing that is no language tag reaches the dictionaries",
          names({ "../../etc/passwd", "en_US/../x", "EN_us", "e", "english", "en_", "en_U", "", "C" }),
          { "nl" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(spelling_languages(c.locale_names, has), c.want);
    }
}

TEST(SpellingLanguages, NoDutchDictionary)
{
    // Without hunspell-nl the user's own language still is checked, and
    // without any dictionary nothing is.
    const auto english_only = [](std::string_view tag) { return tag == "en_US"; };
    EXPECT_EQ(spelling_languages(names({ "en_US.UTF-8", "en_US", "en", "C" }), english_only),
              std::vector<std::string> { "en_US" });
    // Plain nl is added unasked only if it has a dictionary, so here the list is empty.
    EXPECT_EQ(spelling_languages(names({ "C" }), [](std::string_view) { return false; }), std::vector<std::string> {});
}

} // namespace
