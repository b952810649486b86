#include "windows/popup_life.h"

#include <utility>

namespace zelvani::windows {

PopupLife::PopupLife(DecidingDocument deciding, Opener opener)
    : m_deciding(deciding),
      m_stage(opener == Opener::Shell ? PopupStage::Ready : PopupStage::Made)
{
}

PopupAction PopupLife::ask()
{
    m_check = DocumentCheck::Asking;
    ++m_question;
    return PopupAction::AskOrigin;
}

PopupAction PopupLife::close()
{
    m_stage = PopupStage::Closing;
    return PopupAction::Close;
}

PopupAction PopupLife::ready_to_show()
{
    if (m_stage != PopupStage::Made)
        return PopupAction::Nothing;
    m_stage = PopupStage::Ready;
    // Opened blank, nothing loaded since: the document its opener writes
    // into decides, and it is there now.
    if (m_deciding == DecidingDocument::Initial && !m_committed)
        return ask();
    if (m_check != DocumentCheck::Verified)
        return PopupAction::Nothing;
    m_stage = PopupStage::Shown;
    return PopupAction::Show;
}

PopupAction PopupLife::committed()
{
    m_committed = true;
    if (over())
        return PopupAction::Nothing;
    return ask();
}

PopupAction PopupLife::origin_read(unsigned question, std::string origin, bool may_show)
{
    if (over())
        return PopupAction::Nothing;
    // Any document found wrong closes the window, an earlier one as well.
    if (!may_show)
        return close();
    // An answer about a document since replaced vouches for nothing shown now.
    if (question != m_question)
        return PopupAction::Nothing;
    m_check = DocumentCheck::Verified;
    m_origin = std::move(origin);
    switch (m_stage) {
    case PopupStage::Ready:
        m_stage = PopupStage::Shown;
        return PopupAction::Show;
    case PopupStage::Shown:
        return PopupAction::Retitle;
    default:
        return PopupAction::Nothing;
    }
}

PopupAction PopupLife::load_failed(bool cancelled, Clock::time_point now)
{
    // Once a page came, a failure is the page's, handled as in window `main`.
    if (over() || m_committed)
        return PopupAction::Nothing;
    if (!cancelled)
        return PopupAction::WaitForDownloads;
    // A later cancellation gives the navigation after it its own grace.
    m_grace_deadline = now + replaced_navigation_grace;
    m_grace_running = true;
    return PopupAction::WaitForGrace;
}

PopupAction PopupLife::grace_over(Clock::time_point now, bool loading)
{
    if (over() || !m_grace_running || now < m_grace_deadline)
        return PopupAction::Nothing;
    m_grace_running = false;
    if (m_committed || loading)
        return PopupAction::Nothing;
    return close();
}

PopupAction PopupLife::downloads_reported()
{
    return over() ? PopupAction::Nothing : close();
}

PopupAction PopupLife::close_requested()
{
    return over() ? PopupAction::Nothing : close();
}

void PopupLife::destroyed()
{
    m_stage = PopupStage::Closed;
}

} // namespace zelvani::windows
