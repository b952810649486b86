#pragma once

#include "permissions/permission_kind.h"
#include "permissions/permission_store.h"

#include <string>

namespace zelvani::permissions {

// Who asks, as the glue learns it from the engine: never from an address
// the page names.
struct Asker {
    // The request comes from window `main`'s web view (not a pop-up's).
    bool in_main_window = false;
    // The origin of the document the web view has committed to, and whether
    // it is one the window may show. The engine does not say which frame
    // asks; it refuses frames of other sites before they can (the default
    // permissions policy of these features is the top document's own
    // origin), so what asks is that document, a frame of its origin, or a
    // frame it let in with an `allow` attribute, which asks in its name.
    std::string origin;
    bool origin_allowed = false;
};

enum class Decision { Allow, Deny, Ask };

// Pop-ups, pages of origins the window may not show and requests for
// nothing are refused at once; a remembered "no" for any kind refuses;
// a remembered "yes" for every kind allows; anything else asks the user.
Decision decide(const Asker& asker, const PermissionKinds& kinds, const PermissionStore& answers);

// The question in the bar: "Zelvani wil je locatie gebruiken.", "Zelvani
// wil je camera en microfoon gebruiken.".
std::string question_text(const PermissionKinds& kinds);

} // namespace zelvani::permissions
