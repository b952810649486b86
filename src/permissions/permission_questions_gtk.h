#pragma once

#include "origins/allowed.h"
#include "permissions/permission_bar_gtk.h"
#include "support/signal_handlers_glib.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

namespace zelvani::permissions {

class Questions;

// Lets the web app in window `main` ask for location, camera, microphone
// and screen sharing. Each request of the engine is decided by
// permission_decision.h: refused or allowed at once when the answer is
// known, otherwise put to the user in `bar`. The requests wait their turn,
// one question at a time, while the page goes on; the ones still waiting
// when the page goes away (another document, a reload, a crash, the view's
// end with this object) are refused. Every other kind of request is left to
// the engine, which refuses it.
//
// Only the web app's own origin (the first `allowed` names) asks; every
// other document the window shows is refused without a question. The
// platform's permission queries of the web app's own document
// (`navigator.permissions.query`) are answered from the same answers:
// granted, denied, or prompt while none is remembered; the engine answers
// every other document's.
//
// The answers are read from `answers_file` now and written back, whole and
// atomically, after each answer; an empty path keeps them for this run
// only. Anything there but a regular file of at most 64 KiB, a file that
// cannot be read, or a damaged one counts as no answers.
// `bar` and `allowed` must outlive this object. Main thread only.
class PermissionQuestions {
public:
    PermissionQuestions(WebKitWebView* webview, QuestionBar& bar, const origins::Allowed& allowed,
                        const std::string& answers_file);
    ~PermissionQuestions();
    PermissionQuestions(const PermissionQuestions&) = delete;
    PermissionQuestions& operator=(const PermissionQuestions&) = delete;

private:
    // Shared with the bar's answer on its way.
    std::shared_ptr<Questions> m_questions;
    support::SignalHandlers m_handlers;
};

// The answers file's name in the data folder.
inline constexpr const char* answers_file_name = "permissions";

} // namespace zelvani::permissions
