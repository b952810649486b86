#pragma once

#include <chrono>
#include <optional>

namespace zelvani::windows {

// Decides when a window says that its page does not respond. The engine
// reports when the view's web process has left something it sent (a key,
// a wheel turn, a load) unanswered for `engine_delay` (a script in an
// endless loop), and when it answers again; a process that is only busy
// for a moment answers again soon, so the bar shows only once it has not
// answered for `patience` in all. A process that answers again hides the
// bar. The user's "Wachten" hides it and gives the process another
// `patience` before it comes back; an ended process (stopped by the user,
// crashed) has nothing more to wait for. Time comes in as an argument.
class HangWatch {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr Clock::duration patience = std::chrono::seconds(10);
    // How long the engine waits for an answer before it reports none: the
    // silence began that long before its report.
    static constexpr Clock::duration engine_delay = std::chrono::seconds(3);

    // What the window does next: show the bar or not, and when to tell the
    // watch the time again (never: no timer).
    struct Verdict {
        bool show_bar = false;
        std::optional<Clock::time_point> check_at;

        bool operator==(const Verdict&) const = default;
    };

    // The engine says whether the process answers, from `now` on.
    Verdict responsive(bool answers, Clock::time_point now);
    // The time asked for (or any other) has come.
    Verdict time_passed(Clock::time_point now);
    // The user chose to wait. A press on a bar already gone changes
    // nothing.
    Verdict wait_chosen(Clock::time_point now);
    // The process ended: whatever it was doing is over.
    Verdict process_ended();

private:
    Verdict verdict() const;

    // Since when the process has not answered, counting from the last
    // "Wachten"; none while it answers.
    std::optional<Clock::time_point> m_silent_since;
    bool m_shown = false;
};

} // namespace zelvani::windows
