/*
 * Works from its arguments alone and keeps no state: the asker's origins are checked first, and
 * the stored answers are consulted only for the web app itself.
 */
#include "permissions/permission_decision.h"

#include <algorithm>

namespace zelvani::permissions {

Decision decide(const Asker& asker, const PermissionKinds& kinds, const PermissionStore& answers)
{
    // The test for a missing origin is needed because two empty optionals compare equal. Empty
    // `kinds` must stop here too, as all_of over nothing is true and would allow.
    if (!asker.origin || asker.origin != asker.web_app_origin || kinds.empty())
        return Decision::Deny;
    const std::string& origin = asker.origin->serialisation();
    const auto answered = [&](Answer want) {
        return [&, want](PermissionKind kind) { return answers.answer(origin, kind) == want; };
    };
    // A kind without an answer matches neither test. Camera allowed and microphone denied gives
    // Deny; camera allowed and microphone unanswered gives Ask.
    if (std::ranges::any_of(kinds, answered(Answer::Deny)))
        return Decision::Deny;
    if (std::ranges::all_of(kinds, answered(Answer::Allow)))
        return Decision::Allow;
    return Decision::Ask;
}

std::optional<PermissionState> remembered_state(const Asker& asker, const std::optional<origins::Origin>& querying,
                                                PermissionKind kind, const PermissionStore& answers)
{
    if (!asker.web_app_origin || querying != asker.web_app_origin || asker.origin != asker.web_app_origin)
        return std::nullopt;
    const auto answer = answers.answer(asker.web_app_origin->serialisation(), kind);
    if (!answer)
        return PermissionState::Prompt;
    return *answer == Answer::Allow ? PermissionState::Granted : PermissionState::Denied;
}

std::string question_text(const PermissionKinds& kinds)
{
    std::string words;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        // Three kinds read "locatie, camera en microfoon", two just "camera en microfoon".
        if (i > 0)
            words += i + 1 == kinds.size() ? " en " : ", ";
        words += dutch_word_of(kinds[i]);
    }
    return "Zelvani wil je " + words + " gebruiken.";
}

} // namespace zelvani::permissions
