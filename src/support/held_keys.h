#pragma once

#include <bitset>
#include <cstdint>

namespace zelvani::support {

// The keys held down in one window, by their hardware codes. A key held
// down repeats: the toolkit reports each repeat as one more press, with no
// release in between, so only the press of a key not yet held is a new one.
class HeldKeys {
public:
    // True when `keycode` was not held: a new press, not a repeat.
    bool press(std::uint16_t keycode)
    {
        if (m_held.test(keycode))
            return false;
        m_held.set(keycode);
        return true;
    }
    void release(std::uint16_t keycode) { m_held.reset(keycode); }
    // The keyboard went elsewhere (another widget, another window): a key
    // released there sends no release here, and must not stay held for
    // good, or its next real press would not count.
    void forget() { m_held.reset(); }

private:
    // Every hardware code the toolkit can report, so no key is left out.
    std::bitset<1U << 16> m_held;
};

} // namespace zelvani::support
