#pragma once

#include "permissions/permission_store.h"
#include "support/gobject_ptr_glib.h"

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace zelvani::permissions {

// The question bar above a web view: one question at a time, with
// "Toestaan" and "Weigeren". It is the toolkit's own widgets, out of reach
// of every page, and never takes the focus from the page: the page goes
// on while a question waits. Main thread only; the widgets belong to the
// window they are packed into, and may go before this object.
class QuestionBar {
public:
    // Puts a new, hidden bar above `content` (the web view, or the box
    // holding it), both in a new box (`widget()`) for the caller to put in
    // the window in its place.
    explicit QuestionBar(GtkWidget* content);
    QuestionBar(const QuestionBar&) = delete;
    QuestionBar& operator=(const QuestionBar&) = delete;

    GtkWidget* widget() const { return m_box; }

    // Shows `text` in the bar, in place of any question there, and calls
    // `answered` once when the user presses one of its buttons (the bar
    // hides first). A press counts only once the bar has been on screen, in
    // the active window, for answer_gate.h's delay, counted from now for
    // each new question; earlier ones do nothing. False when the bar is gone
    // with its window.
    bool show(const std::string& text, std::function<void(Answer)> answered);

    // Hides the bar; the question's callback is dropped uncalled.
    void hide();

private:
    GtkWidget* m_box;
    support::GWeakPtr<GtkWidget> m_bar;
};

} // namespace zelvani::permissions
