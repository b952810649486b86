#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace zelvani::download {

// Whether the user asked for a download (a click, a key) or a page's script
// started it on its own.
enum class Trigger {
    UserGesture,
    Script,
};

// How many downloads a page's scripts may start, per page load, without the
// user asking: enough for a page that exports a few files at once, too few
// for one that fills the Downloads folder in a loop.
inline constexpr unsigned script_downloads_per_page = 3;

// Counts the downloads scripts start on one page load. Downloads the user
// asked for always go ahead and use up nothing.
class ScriptDownloadBudget {
public:
    explicit ScriptDownloadBudget(unsigned per_page = script_downloads_per_page) : m_per_page(per_page) {}

    // A new document replaced the page: its scripts start afresh.
    void new_page() { m_used = 0; }

    // True when a download with `trigger` may start, which then counts.
    bool admit(Trigger trigger)
    {
        if (trigger == Trigger::UserGesture)
            return true;
        if (m_used >= m_per_page)
            return false;
        ++m_used;
        return true;
    }

private:
    unsigned m_per_page;
    unsigned m_used = 0;
};

// The addresses of the last navigations the user made by hand, waiting for
// the downloads they may turn into: the engine says whether a navigation
// came from the user, but a download only says which address it fetches.
// Each one vouches for one download of exactly its address, soon after.
class UserNavigations {
public:
    using Clock = std::chrono::steady_clock;

    // How long a navigation waits for its download: the response decides
    // it, so a slow server may take a while.
    static constexpr Clock::duration validity = std::chrono::seconds(30);
    // A page cannot make the user click faster than this many times in the
    // validity; older ones are forgotten.
    static constexpr std::size_t remembered = 16;

    void note(std::string address, Clock::time_point now);

    // True when the user navigated to `address` lately; that navigation is
    // then used up.
    bool take(std::string_view address, Clock::time_point now);

private:
    struct Entry {
        std::string address;
        Clock::time_point at;
    };
    std::deque<Entry> m_entries;
};

} // namespace zelvani::download
