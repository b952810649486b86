#pragma once

#include "support/held_keys.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

namespace zelvani::support {

// The presses of a mouse button or a key, and the touches, that the toolkit
// reported in one window. A page can make the engine believe almost anything about its
// user: a click's gesture flag outlives the click in the timers it sets, and
// each of them navigates "with a gesture". It cannot make the toolkit report
// a press. So an action counts as the user's only when it uses up one of
// these, and each press vouches for one action at most. Time comes in as an
// argument.
class RealPresses {
public:
    using Clock = std::chrono::steady_clock;

    // How long after a press an action it asked for may begin: the engine
    // starts a click's navigation at once, but a page's handler may first
    // wait for an answer of its server. Short enough that a press the page
    // did nothing with is soon of no use to it.
    static constexpr Clock::duration validity = std::chrono::seconds(10);

    void note(Clock::time_point now)
    {
        m_presses[m_next] = Press { now, true };
        m_next = (m_next + 1) % m_presses.size();
        m_last = now;
    }

    // Uses up the oldest press that may have asked for an action begun at
    // `started`: one made by then (a press cannot have asked for what was
    // under way before it), and not long before. False when there is none.
    bool take(Clock::time_point started)
    {
        Press* oldest = nullptr;
        for (Press& press : m_presses) {
            if (press.unused && press.at <= started && started - press.at <= validity
                && (!oldest || press.at < oldest->at))
                oldest = &press;
        }
        if (!oldest)
            return false;
        oldest->unused = false;
        return true;
    }

    // A key going down, by its hardware code and the display server's time
    // of it (milliseconds). A key held down repeats: the toolkit reports
    // each repeat as one more press, with no release in between, and a
    // page's keydown handler would get a fresh press from each of them, some
    // thirty a second. So only the first press of a key not held counts.
    // And the engine hands a key the page left alone back to the toolkit,
    // the same event once more, often after its release: that one is no
    // press at all, and must not leave its key held. False when it did not
    // count.
    bool note_key_down(std::uint16_t keycode, std::uint32_t time, Clock::time_point now)
    {
        if (take_handed_back(keycode, time))
            return false;
        m_delivered[m_next_delivered] = Delivered { keycode, time, true };
        m_next_delivered = (m_next_delivered + 1) % m_delivered.size();
        if (!m_held.press(keycode))
            return false;
        note(now);
        return true;
    }

    void note_key_up(std::uint16_t keycode) { m_held.release(keycode); }

    // The keyboard went elsewhere: see HeldKeys::forget.
    void forget_held_keys() { m_held.forget(); }

    // When the last press came, used or not.
    std::optional<Clock::time_point> last() const { return m_last; }

    // Whether a press of `keycode` at `time` came already: then this is the
    // engine's copy of it, which it uses up. (No hand presses one key twice
    // in one millisecond.) The window asks too, for a copy that goes to a
    // widget other than the view.
    bool take_handed_back(std::uint16_t keycode, std::uint32_t time)
    {
        for (Delivered& delivered : m_delivered) {
            if (delivered.waiting && delivered.keycode == keycode && delivered.time == time) {
                delivered.waiting = false;
                return true;
            }
        }
        return false;
    }

private:
    struct Press {
        Clock::time_point at {};
        bool unused = false;
    };
    // A user presses no more than this many times in the validity before
    // the presses are used; older ones are forgotten.
    std::array<Press, 8> m_presses {};
    std::size_t m_next = 0;
    std::optional<Clock::time_point> m_last;
    HeldKeys m_held;
    // The last key presses, each until the engine hands it back (it does so
    // with the keys the page leaves alone, in a moment). More than a fast
    // typist's keys while the page is busy for a second.
    struct Delivered {
        std::uint16_t keycode = 0;
        std::uint32_t time = 0;
        bool waiting = false;
    };
    std::array<Delivered, 32> m_delivered {};
    std::size_t m_next_delivered = 0;
};

} // namespace zelvani::support
