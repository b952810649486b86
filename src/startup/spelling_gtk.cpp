#include "startup/spelling_gtk.h"

#include "startup/spelling_languages.h"
#include "support/run_on_main_glib.h"

#include <enchant.h>

#include <string>
#include <vector>

namespace zelvani::startup {

namespace {

// The dictionaries of the engine's spelling library, asked of it as the
// engine will ask: whatever provider (Hunspell, Aspell, ...) and folder
// holds them, the user's own included.
class Dictionaries {
public:
    Dictionaries() = default;
    Dictionaries(const Dictionaries&) = delete;
    Dictionaries& operator=(const Dictionaries&) = delete;
    ~Dictionaries()
    {
        if (m_broker)
            enchant_broker_free(m_broker);
    }

    // (The tag is a plain language tag, spelling_languages.h sees to that.)
    bool has(std::string_view tag) const
    {
        return m_broker && enchant_broker_dict_exists(m_broker, std::string(tag).c_str()) == 1;
    }

private:
    EnchantBroker* m_broker = enchant_broker_init();
};

} // namespace

void check_spelling(WebKitWebContext* context)
{
    support::assert_main_thread();
    std::vector<std::string> locale_names;
    for (const gchar* const* name = g_get_language_names(); *name; ++name)
        locale_names.emplace_back(*name);
    const Dictionaries dictionaries;
    const auto languages = spelling_languages(locale_names,
                                              [&](std::string_view tag) { return dictionaries.has(tag); });
    if (languages.empty())
        return;
    std::vector<const gchar*> tags;
    for (const auto& language : languages)
        tags.push_back(language.c_str());
    tags.push_back(nullptr);
    webkit_web_context_set_spell_checking_languages(context, tags.data());
    webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

} // namespace zelvani::startup
