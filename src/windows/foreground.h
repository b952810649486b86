#pragma once

#include <expected>
#include <functional>

namespace zelvani::windows {

// The three questions asked of window `main`, each of which may fail.
struct WindowStateQueries {
    std::function<std::expected<bool, int>()> focused;
    std::function<std::expected<bool, int>()> minimised;
    std::function<std::expected<bool, int>()> visible;
};

// True when the user is looking at the window: focused, not minimised and
// visible. Asks in that order and stops as soon as the answer is known; a
// failed query counts as not focused, not minimised, or visible.
bool user_is_looking(const WindowStateQueries& queries);

} // namespace zelvani::windows
