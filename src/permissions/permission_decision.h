#pragma once

#include "origins/origin.h"
#include "permissions/permission_kind.h"
#include "permissions/permission_store.h"

#include <optional>
#include <string>

namespace zelvani::permissions {

// Who asks, as the glue learns it from the engine: never from an address
// the page names.
struct Asker {
    // The origin of window `main`'s document, the one its web view has
    // committed to; nothing before the first, and for an opaque one. The
    // engine does not say which frame asks; it refuses frames of other
    // sites before they can (the default permissions policy of these
    // features is the top document's own origin), so what asks is that
    // document, a frame of its origin, or a frame it let in with an `allow`
    // attribute, which asks in its name.
    std::optional<origins::Origin> origin;
    // The web app's own origin, the first that window `main` may show;
    // nothing before `connect`. The others (the sign-in issuer) may show in
    // the window but never ask: the question speaks in the web app's name.
    std::optional<origins::Origin> web_app_origin;
};

enum class Decision { Allow, Deny, Ask };

// Pages of any origin but the web app's and requests for nothing
// are refused at once, whatever the answers say of their origin; for the
// web app, a remembered "no" for any kind refuses, a remembered "yes" for
// every kind allows, and anything else asks the user.
Decision decide(const Asker& asker, const PermissionKinds& kinds, const PermissionStore& answers);

// What a page learns of a kind when it asks the web platform
// (`navigator.permissions.query`) rather than for the thing itself.
enum class PermissionState { Granted, Denied, Prompt };

// The state told to the document of `querying`, the origin the engine says
// asks, in the view whose document `asker` names: the remembered answer
// (or Prompt, none yet) when both are the web app's own origin, as only it
// is ever allowed or refused by an answer. Nothing for any other document,
// which the engine answers as it would without the shell: its requests are
// refused at once, and what the user told the web app is not another
// site's to learn.
std::optional<PermissionState> remembered_state(const Asker& asker, const std::optional<origins::Origin>& querying,
                                                PermissionKind kind, const PermissionStore& answers);

// The question in the bar: "Zelvani wil je locatie gebruiken.", "Zelvani
// wil je camera en microfoon gebruiken.".
std::string question_text(const PermissionKinds& kinds);

} // namespace zelvani::permissions
