#pragma once

#include "origins/allowed.h"
#include "url/url.h"

#include <string>
#include <string_view>

namespace zelvani::windows {

// A pop-up window shows the web app's own pages (the allowed origins) and
// nothing else. What counts is the origin of the document it would show, as
// the engine gave it to that document, never the address it was opened
// with: a blank window and a blob: page take the origin of whoever made
// them, so a frame of another site inside the web app that opens a blank
// window and writes a sign-in form into it owns that form.

// Which document decides whether a pop-up the engine made may show.
enum class DecidingDocument {
    // Opened blank: its first document is the one its opener writes into.
    Initial,
    // Opened with an address: its first document is the one that address
    // loads. The blank one the window starts with never shows.
    FirstLoaded,
};
DecidingDocument deciding_document(const url::Url& target);

// Whether a document of `origin` may show in a pop-up: its serialisation as
// the engine told it, which names no origin when opaque ("null") or when
// the engine gave no answer ("").
bool popup_may_show(std::string_view origin, const origins::Allowed& allowed);

// The pop-up's title: the document's own, then the host of its origin (as
// above), so the user sees where a form would send what is typed into it
// ("Inloggen — login.example.nl"). The host alone while the document has no
// title.
std::string popup_title(std::string_view document_title, std::string_view origin);

} // namespace zelvani::windows
