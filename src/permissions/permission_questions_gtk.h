#pragma once

#include "origins/allowed.h"

#include <webkit2/webkit2.h>

#include <string>

namespace zelvani::permissions {

// Lets the web app in window `main` ask for location, camera, microphone
// and screen sharing. Each request of the engine is decided by
// permission_decision.h: refused or allowed at once when the answer is
// known, otherwise put to the user in the question bar of `webview` (which
// add_question_bar must have given it). The requests wait their turn, one
// question at a time, while the page goes on; the ones still waiting when
// the page goes away (another document, a reload, a crash, the window
// closing) are refused. Every other kind of request is left to the
// engine, which refuses it.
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
// `allowed` must outlive the web view. Main thread only.
void ask_permissions(WebKitWebView* webview, const origins::Allowed& allowed, const std::string& answers_file);

// The answers file's name in the data folder.
inline constexpr const char* answers_file_name = "permissions";

} // namespace zelvani::permissions
