/*
 * Keeps two facts, when the silence began and whether the bar is up; each public method updates
 * them and answers with a verdict built from both.
 */
#include "windows/hang_watch.h"

namespace zelvani::windows {

HangWatch::Verdict HangWatch::verdict() const
{
    if (!m_silent_since || m_shown)
        return { m_shown, std::nullopt };
    return { false, *m_silent_since + patience };
}

HangWatch::Verdict HangWatch::responsive(bool answers, Clock::time_point now)
{
    if (answers)
        return process_ended();
    // The engine may say so again while it still waits: the count goes on.
    if (!m_silent_since)
        m_silent_since = now - engine_delay;
    // A first report at 20 s puts the start of the silence at 17 s, so the verdict asks for a
    // check at 27 s.
    return time_passed(now);
}

HangWatch::Verdict HangWatch::time_passed(Clock::time_point now)
{
    if (m_silent_since && now - *m_silent_since >= patience)
        m_shown = true;
    return verdict();
}

HangWatch::Verdict HangWatch::wait_chosen(Clock::time_point now)
{
    if (m_shown) {
        m_shown = false;
        m_silent_since = now;
    }
    return verdict();
}

HangWatch::Verdict HangWatch::process_ended()
{
    m_silent_since.reset();
    m_shown = false;
    return verdict();
}

} // namespace zelvani::windows
