#pragma once

#include <webkit2/webkit2.h>

#include <memory>

namespace zelvani::windows {

struct FindState;

enum class FindStep { Next, Previous };

// The find bar below a web view: a search entry, the position of the
// selected match ("3 van 12", "Niet gevonden"), buttons for the previous and
// the next match, and one to close it. It is the toolkit's own widgets, out
// of reach of every page, and searches with the engine's find controller,
// ignoring case and wrapping at the end. Escape or the close button hides it
// and gives the focus back to the page; so does a new document in the view,
// whose matches the bar no longer knows. Main thread only.
//
// The widgets belong to the window they are packed into; the handlers
// end with them, so the bar's state lives as long as the longer of this
// object and its widgets.
class FindBar {
public:
    // Puts a hidden find bar below `webview`, which must already sit in the
    // box the download bar made for it: the bar goes between the page and
    // the download bar.
    explicit FindBar(WebKitWebView* webview);
    FindBar(const FindBar&) = delete;
    FindBar& operator=(const FindBar&) = delete;

    // Shows the bar with the focus in its entry, its text selected so
    // typing replaces it.
    void open();

    // Selects the next or previous match of the bar's text, showing the bar
    // if it was hidden; with no text yet it only opens the bar.
    void find_again(FindStep step);

private:
    std::shared_ptr<FindState> m_state;
};

} // namespace zelvani::windows
