#pragma once

#include <gtk/gtk.h>

#include <initializer_list>
#include <memory>

namespace zelvani::permissions {

struct AnswerButtonsState;

// The buttons of a bar that asks the user something the page may have
// timed to land under a press meant for the page (a permission question, a
// hung page's stop): they take a press only once the bar has been wholly on
// screen, in the active window, for answer_gate.h's delay, and never from a
// key held since before. An early click never reaches a button; an early or
// held key that would press one (Enter or Space on it, Alt and its
// underlined letter) is swallowed; a screen reader hears "Werkt over een
// ogenblik" of each button until they take presses. The buttons stay
// sensitive meanwhile: an insensitive button loses the keyboard's focus,
// drops out of Tab's round, and a screen reader would call it unavailable.
// Main thread only.
//
// The handlers end with `bar`'s widgets; the state lives as long as the
// longer of this object and them.
class AnswerButtons {
public:
    // `bar` is the revealer (support/sliding_bar_gtk.h) holding `buttons`,
    // not yet in a window.
    AnswerButtons(GtkWidget* bar, std::initializer_list<GtkWidget*> buttons);
    AnswerButtons(const AnswerButtons&) = delete;
    AnswerButtons& operator=(const AnswerButtons&) = delete;

    // Counts the delay again from now: a new question in a bar already on
    // screen, which the press that answered the last one may be followed by.
    void restart();

    // Whether a press now may answer: call as a button is clicked.
    bool take_press() const;

private:
    std::shared_ptr<AnswerButtonsState> m_state;
};

} // namespace zelvani::permissions
