#pragma once

#include <webkit2/webkit2.h>

namespace zelvani::startup {

// Turns the engine's spell-checking on for every web view of `context`, in
// the languages spelling_languages.h chooses from the user's locale and the
// dictionaries the engine's spelling library (Enchant) has; with none
// installed it stays off. The engine marks misspelt words in text
// fields and offers its guesses in its own context menu. Main thread, before
// the first web view loads.
void check_spelling(WebKitWebContext* context);

} // namespace zelvani::startup
