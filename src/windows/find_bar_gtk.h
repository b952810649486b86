#pragma once

#include <webkit2/webkit2.h>

namespace zelvani::windows {

// The find bar below a web view: a search entry, the position of the
// selected match ("3 van 12", "Niet gevonden"), buttons for the previous and
// the next match, and one to close it. It is the toolkit's own widgets, out
// of reach of every page, and searches with the engine's find controller,
// ignoring case and wrapping at the end. Escape or the close button hides it
// and gives the focus back to the page; so does a new document in the view,
// whose matches the bar no longer knows. Main thread only; the widgets
// belong to the window they are packed into.

// Puts a hidden find bar below `webview`, which must already sit in the box
// that download::add_download_bar made for it: the bar goes between the page
// and the download bar. The web view keeps the bar weakly.
void add_find_bar(WebKitWebView* webview);

enum class FindStep { Next, Previous };

// Shows the bar of `webview` with the focus in its entry, its text selected
// so typing replaces it. Does nothing for a view without a bar.
void open_find_bar(WebKitWebView* webview);

// Selects the next or previous match of the bar's text, showing the bar if
// it was hidden; with no text yet it only opens the bar.
void find_again(WebKitWebView* webview, FindStep step);

} // namespace zelvani::windows
