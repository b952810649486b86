#include "windows/window_keys_gtk.h"

#include "support/gobject_ptr_glib.h"
#include "support/page_focus_gtk.h"
#include "support/real_presses_gtk.h"
#include "support/run_on_main_glib.h"
#include "support/sliding_bar_gtk.h"

#include <memory>
#include <utility>
#include <vector>

namespace zelvani::windows {

namespace {

// A world of the shell's own, which no page script can reach.
constexpr const char* keys_world = "zelvani-keys";

Key key_of(guint keyval)
{
    switch (gdk_keyval_to_lower(keyval)) {
    case GDK_KEY_F3:
        return Key::F3;
    case GDK_KEY_F5:
        return Key::F5;
    case GDK_KEY_F6:
        return Key::F6;
    case GDK_KEY_f:
        return Key::F;
    case GDK_KEY_g:
        return Key::G;
    case GDK_KEY_p:
        return Key::P;
    case GDK_KEY_q:
        return Key::Q;
    case GDK_KEY_r:
        return Key::R;
    case GDK_KEY_w:
        return Key::W;
    case GDK_KEY_Left:
        return Key::Left;
    case GDK_KEY_Right:
        return Key::Right;
    default:
        return Key::Other;
    }
}

Modifiers modifiers_of(guint state)
{
    const guint held = state & static_cast<guint>(gtk_accelerator_get_default_mod_mask());
    return Modifiers { .control = (held & GDK_CONTROL_MASK) != 0,
                       .shift = (held & GDK_SHIFT_MASK) != 0,
                       .alt = (held & GDK_MOD1_MASK) != 0 };
}

Showing showing_in(WebKitWebView* webview)
{
    const char* uri = webkit_web_view_get_uri(webview);
    return showing(uri ? uri : "");
}

// The start page's retry button does the retrying, so a key retries exactly
// as a click does: only while the button shows (never while a check runs),
// with the one server check a click makes. The page's script owns the
// button; the shell only presses it, from a world of its own.
void retry(WebKitWebView* webview)
{
    static constexpr char press_retry[] =
        "{ const retry = document.getElementById('retry'); if (retry && !retry.hidden) retry.click(); }";
    webkit_web_view_evaluate_javascript(webview, press_retry, -1, keys_world, nullptr, nullptr, nullptr, nullptr);
}

void step_history(WebKitWebView* webview, KeyAction action)
{
    WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(webview);
    WebKitBackForwardListItem* item = action == KeyAction::Back ? webkit_back_forward_list_get_back_item(history)
                                                                : webkit_back_forward_list_get_forward_item(history);
    const char* uri = item ? webkit_back_forward_list_item_get_uri(item) : nullptr;
    if (!uri || !may_step_to(uri))
        return;
    if (action == KeyAction::Back)
        webkit_web_view_go_back(webview);
    else
        webkit_web_view_go_forward(webview);
}

// F6 and Shift+F6: the keyboard goes round the page and the bars that
// show, whichever subsystem a bar belongs to, onto a bar's first control.
void move_between_panes(WindowKeys& keys, KeyAction direction)
{
    const std::vector<GtkWidget*> bars = support::bars_in(GTK_WIDGET(keys.window()));
    std::vector<bool> shows { true };
    GtkWidget* focus = gtk_window_get_focus(keys.window());
    std::size_t from = focus == GTK_WIDGET(keys.webview()) ? 0 : bars.size() + 1;
    for (std::size_t i = 0; i < bars.size(); ++i) {
        shows.push_back(support::bar_shows(bars[i]));
        if (support::has_focus_inside(bars[i]))
            from = i + 1;
    }
    const std::size_t to = next_pane(shows, from, direction);
    if (to == from)
        return;
    if (to == 0) {
        support::give_focus_to_page(keys.webview());
        return;
    }
    // From outside, a bar's round starts at its first control.
    gtk_window_set_focus(keys.window(), nullptr);
    if (!gtk_widget_child_focus(bars[to - 1], GTK_DIR_TAB_FORWARD))
        support::give_focus_to_page(keys.webview());
}

bool act(WindowKeys& keys, KeyAction action)
{
    switch (action) {
    case KeyAction::None:
        return false;
    case KeyAction::Reload:
        webkit_web_view_reload(keys.webview());
        return true;
    case KeyAction::ReloadBypassingCache:
        webkit_web_view_reload_bypass_cache(keys.webview());
        return true;
    case KeyAction::Retry:
        retry(keys.webview());
        return true;
    case KeyAction::Back:
    case KeyAction::Forward:
        step_history(keys.webview(), action);
        return true;
    case KeyAction::OpenFind:
        keys.find_bar().open();
        return true;
    case KeyAction::FindNext:
        keys.find_bar().find_again(FindStep::Next);
        return true;
    case KeyAction::FindPrevious:
        keys.find_bar().find_again(FindStep::Previous);
        return true;
    case KeyAction::Print:
        keys.prints().print(PrintAsker::UserKey);
        return true;
    case KeyAction::CloseWindow:
        gtk_window_close(keys.window());
        return true;
    case KeyAction::Quit:
        keys.quit();
        return true;
    case KeyAction::NextPane:
    case KeyAction::PreviousPane:
        move_between_panes(keys, action);
        return true;
    }
    return false;
}

KeyAction action_for(const WindowKeys& keys, const GdkEventKey* event)
{
    return key_action(key_of(event->keyval), modifiers_of(event->state), keys.kind(), showing_in(keys.webview()));
}

// Runs after the window's own handling, which hands the key to the focused
// widget: it sees only keys nobody took, the page's leftovers among them
// (the engine sends those to the window again once the page has said so).
gboolean on_window_key(GtkWidget*, GdkEventKey* event, gpointer data)
{
    support::assert_main_thread();
    auto& keys = *static_cast<WindowKeys*>(data);
    return act(keys, action_for(keys, event));
}

bool moves_focus(guint keyval)
{
    return keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab || keyval == GDK_KEY_KP_Tab;
}

// Runs before the window hands a key to the widget with the focus. A Tab
// that leaves the page's last element (Shift+Tab: its first) makes the
// engine move the toolkit's focus out of the view, onto the next bar's
// control, and then hand the same key back as unhandled, which would move
// the focus once more and skip that control. So the engine's copy of a Tab
// is dropped once the focus has left the view; while the view still has it
// (the engine moved nothing), the toolkit moves it as usual.
gboolean on_window_key_first(GtkWidget*, GdkEventKey* event, gpointer data)
{
    support::assert_main_thread();
    auto& keys = *static_cast<WindowKeys*>(data);
    if (!moves_focus(event->keyval) || gtk_window_get_focus(keys.window()) == GTK_WIDGET(keys.webview()))
        return FALSE;
    return support::real_presses_of(GTK_WIDGET(keys.webview())).take_handed_back(event->hardware_keycode, event->time);
}

// Runs before the engine, for the keys a page may not keep. Alt+Left and
// Alt+Right: the engine would take them as a sideways scroll by a page and
// report them handled even when nothing scrolled, so they would never come
// back. Ctrl+W and Ctrl+Q: a page that prevents every key would otherwise
// leave the user no key to close the window with.
gboolean on_view_key(GtkWidget*, GdkEventKey* event, gpointer data)
{
    support::assert_main_thread();
    auto& keys = *static_cast<WindowKeys*>(data);
    const KeyAction action = action_for(keys, event);
    if (!taken_before_page(action))
        return FALSE;
    return act(keys, action);
}

gboolean on_view_button(GtkWidget*, GdkEventButton* event, gpointer data)
{
    support::assert_main_thread();
    auto& keys = *static_cast<WindowKeys*>(data);
    if (event->type != GDK_BUTTON_PRESS)
        return FALSE;
    // The toolkit numbers the extra buttons 8 (back) and 9 (forward).
    const MouseButton button = event->button == 8 ? MouseButton::Back
        : event->button == 9                      ? MouseButton::Forward
                                                  : MouseButton::Other;
    return act(keys, button_action(button, showing_in(keys.webview())));
}

} // namespace

WindowKeys::WindowKeys(GtkWindow* window, WebKitWebView* webview, WindowKind kind, FindBar& find_bar,
                       PrintGuard& prints, std::function<void()> quit)
    : m_window(window),
      m_webview(webview),
      m_kind(kind),
      m_find_bar(find_bar),
      m_prints(prints),
      m_quit(std::move(quit))
{
    support::assert_main_thread();
    m_handlers.connect(window, "key-press-event", G_CALLBACK(on_window_key), this, true);
    // Knows the presses the view got from the start, so it knows their copies.
    support::real_presses_of(GTK_WIDGET(webview));
    m_handlers.connect(window, "key-press-event", G_CALLBACK(on_window_key_first), this);
    m_handlers.connect(webview, "key-press-event", G_CALLBACK(on_view_key), this);
    m_handlers.connect(webview, "button-press-event", G_CALLBACK(on_view_button), this);
}

} // namespace zelvani::windows
