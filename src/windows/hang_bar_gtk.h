#pragma once

#include <webkit2/webkit2.h>

#include <memory>

namespace zelvani::windows {

struct HangState;

// The bar above a web view that says its page does not respond, once the
// view's web process has not answered for a while (hang_watch.h), with
// "Wachten" and "Pagina stoppen". Stopping ends the web process, which the
// window answers as it answers a crash: window `main` with the start page
// in its retry state, a pop-up by closing. It never takes the focus from
// the page: a screen reader hears it appear, and Alt+W and Alt+S press its
// buttons (a hung page keeps every other key, Tab included). A press counts
// only once the bar has been on screen a moment (permissions/answer_gate.h).
// Main thread only.
//
// The widgets belong to the window they are packed into; the handlers and
// timers end with them, so the bar's state lives as long as the longer of
// this object and its widgets.
class HangBar {
public:
    // Puts a hidden bar directly above `webview`, which must already sit in
    // the box the download bar made for it.
    explicit HangBar(WebKitWebView* webview);
    ~HangBar();
    HangBar(const HangBar&) = delete;
    HangBar& operator=(const HangBar&) = delete;

private:
    std::shared_ptr<HangState> m_state;
};

} // namespace zelvani::windows
