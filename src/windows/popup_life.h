#pragma once

#include "windows/popup_document.h"

#include <chrono>
#include <string>

namespace zelvani::windows {

// What the glue does after an event of a pop-up's life.
enum class PopupAction {
    Nothing,
    // Ask the engine for the origin of the document the pop-up holds now,
    // numbered `PopupLife::question()`; the answer goes to origin_read.
    AskOrigin,
    // Map the window, sized and placed, titled by `PopupLife::origin()`; its
    // downloads show in its own bar from now on (until then in its
    // opener's).
    Show,
    // Title the shown window anew by `PopupLife::origin()`.
    Retitle,
    // Call grace_over once `PopupLife::grace_deadline()` has passed.
    WaitForGrace,
    // Call downloads_reported once the engine has reported every download
    // of the view.
    WaitForDownloads,
    // Destroy the window from a main-loop source.
    Close,
};

// Where a pop-up is in its life. An unseen one is mapped only once the
// engine has said it may show and the document it holds was found to be
// of an origin the pop-up may show (popup_document.h); any document found
// otherwise closes it, seen or not.
enum class PopupStage {
    // The engine has not yet said the window may show.
    Made,
    // The engine has said it may; the document has not been found allowed.
    Ready,
    Shown,
    // Asked to close; nothing more is done for it.
    Closing,
    // Its window is gone.
    Closed,
};

// Where the document the pop-up holds now stands.
enum class DocumentCheck {
    NotAsked,
    Asking,
    // Found of an allowed origin, by the answer to the latest question.
    Verified,
};

// A first navigation that another replaced (a script that set the window's
// address again, a second click on a link aimed at the same window) ends as
// cancelled while the next goes on. The engine reports the cancellation
// before the next load starts, so the pop-up gives it this long; one still
// waiting for its first page after that has nothing coming.
inline constexpr std::chrono::milliseconds replaced_navigation_grace { 1000 };

// One pop-up's life as plain values: the glue maps the engine's signals to
// these events, with the time where it counts, and carries out the action
// each returns.
class PopupLife {
public:
    using Clock = std::chrono::steady_clock;

    // A pop-up the engine made (it says when it may show) or one the shell
    // loads itself (it may show with its first page). `deciding` says which
    // document decides.
    enum class Opener { Engine, Shell };
    PopupLife(DecidingDocument deciding, Opener opener);

    // The engine says the window may show.
    PopupAction ready_to_show();
    // A document was committed in the view.
    PopupAction committed();
    // The answer to question `question`: the origin of the document it ran
    // in, and whether a pop-up may show it. Not knowing is not allowing.
    PopupAction origin_read(unsigned question, std::string origin, bool may_show);
    // A navigation failed, before a document of its own was committed;
    // `cancelled` when another replaced it.
    PopupAction load_failed(bool cancelled, Clock::time_point now);
    // The grace a cancelled first navigation got may be over; `loading`
    // whether the view is still loading.
    PopupAction grace_over(Clock::time_point now, bool loading);
    // The engine has reported the downloads of a first page that failed.
    PopupAction downloads_reported();
    // The page closed the window, or its web process ended.
    PopupAction close_requested();
    // The window is gone.
    void destroyed();

    PopupStage stage() const { return m_stage; }
    DocumentCheck check() const { return m_check; }
    // The number of the latest question about the document.
    unsigned question() const { return m_question; }
    // The origin of the last document found allowed; empty before one.
    const std::string& origin() const { return m_origin; }
    // When a cancelled first navigation's grace ends.
    Clock::time_point grace_deadline() const { return m_grace_deadline; }

private:
    bool over() const { return m_stage == PopupStage::Closing || m_stage == PopupStage::Closed; }
    PopupAction ask();
    PopupAction close();

    DecidingDocument m_deciding;
    PopupStage m_stage;
    DocumentCheck m_check = DocumentCheck::NotAsked;
    unsigned m_question = 0;
    // A document was committed in the view: its first page came.
    bool m_committed = false;
    std::string m_origin;
    Clock::time_point m_grace_deadline {};
    bool m_grace_running = false;
};

} // namespace zelvani::windows
