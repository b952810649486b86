#pragma once

#include "support/signal_handlers_glib.h"
#include "windows/print_budget.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace zelvani::windows {

// Who asks for a print: the user, with the window's own key (Ctrl+P), or a
// page (`window.print()`, the `print_page` command), which may print only
// when a press of the user's vouches for it or its budget allows
// (print_budget.h).
enum class PrintAsker { UserKey, Page };

// The prints of one web view. It takes the page's own print requests
// (`window.print()`) from the engine, whose dialog would wait in a main loop
// of its own and keep every other window from closing meanwhile, and prints
// them as a page's: `window.print()` then returns at once. Main thread only.
//
// The budget is shared by a window and the pop-ups it opens, so that
// opening a window is no way to print more.
class PrintGuard {
public:
    PrintGuard(WebKitWebView* webview, std::shared_ptr<PrintBudget> budget);
    PrintGuard(const PrintGuard&) = delete;
    PrintGuard& operator=(const PrintGuard&) = delete;

    // Opens the desktop's print dialog for the page the view shows now,
    // without a parent window, and prints it if the user says so. The
    // view's toplevel has one print dialog at a time, and a request while
    // that one is open shows nothing and costs nothing.
    //
    // Returns at once: the dialog runs on the main loop like any window,
    // not in a loop of its own, so nothing waits for it, and closing the
    // window closes its dialog too.
    void print(PrintAsker asker);

    const std::shared_ptr<PrintBudget>& budget() const { return m_budget; }

private:
    WebKitWebView* m_webview;
    std::shared_ptr<PrintBudget> m_budget;
    support::SignalHandlers m_handlers;
};

} // namespace zelvani::windows
