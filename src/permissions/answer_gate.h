#pragma once

#include "support/held_keys.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace zelvani::permissions {

// Whether a press on the question bar may answer it. A page can time its
// question so that the bar appears under a press the user meant for the
// page (the second half of a double click, the Enter after the key that
// asked); so a press answers only once the bar has been in front of the
// user, whole, for `delay`. The clock starts again with each new question
// and whenever the bar or its window comes back to the front. A key held
// down since before then repeats without being pressed again, and its
// repeats never count. Time comes in as an argument.
class AnswerGate {
public:
    using Clock = std::chrono::steady_clock;

    // Long enough to see what appeared under the pointer and take the hand
    // off a button; short enough not to be in the way.
    static constexpr Clock::duration delay = std::chrono::seconds(1);

    // The bar is wholly on screen in the active window from `now` on.
    void shown(Clock::time_point now) { m_since = now; }
    // It is hidden, sliding, or its window is not the active one.
    void hidden() { m_since.reset(); }
    bool showing() const { return m_since.has_value(); }

    // How long until a press may answer: zero once it may, nullopt while
    // the bar is not showing.
    std::optional<Clock::duration> time_left(Clock::time_point now) const;

    // Whether a press made at `moment` may answer.
    bool takes_press_at(Clock::time_point moment) const;

    // A key went down at `moment`: true when that press may answer (the
    // bar had been showing long enough, and the key was not already down).
    bool key_pressed(std::uint16_t key, Clock::time_point moment);
    void key_released(std::uint16_t key) { m_keys_down.release(key); }
    // The window lost the keyboard: the releases go elsewhere.
    void keys_forgotten() { m_keys_down.forget(); }

private:
    std::optional<Clock::time_point> m_since;
    support::HeldKeys m_keys_down;
};

// What a screen reader says of a button of a bar behind such a gate while
// it takes no press yet.
inline constexpr const char* not_yet_answerable = "Werkt over een ogenblik";

// When an input event happened, from its time stamp: milliseconds of the
// monotonic clock, cut to 32 bits, as the X server and Wayland compositors
// stamp events. The event may have waited in the queue while the shell was
// busy; its own time, not the time it is handled, says whether the user
// could have seen the bar. A stamp that is no time in the last few seconds
// (a display server on another clock) counts as `now`.
AnswerGate::Clock::time_point event_moment(AnswerGate::Clock::time_point now, std::uint32_t stamp_ms);

} // namespace zelvani::permissions
