/*
 * Builds a search bar beside a web view and drives the engine's find controller from it. Typing,
 * the buttons and the entry's key signals end in search(), step() or close_bar(), which make a
 * request; the engine answers later through on_found or on_not_found, and these update the
 * position and show it. The handlers work on one shared FindState, where `asked` ties an answer to
 * its request and `searching` tells whether a step can continue. A newly committed page closes the
 * bar, which ends the search.
 */
#include "windows/find_bar_gtk.h"

#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"
#include "support/screen_reader_gtk.h"
#include "support/signal_glib.h"
#include "support/sliding_bar_gtk.h"
#include "windows/find_status.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>

namespace zelvani::windows {

// What the engine's next answer is about.
enum class Asked { Search, Next, Previous };

// One bar's state, shared by its handlers. The widgets are the window's:
// the bar is held weakly, and its parts are reached only while it lives.
struct FindState {
    support::GWeakPtr<GtkWidget> bar;
    support::GWeakPtr<WebKitWebView> webview;
    GtkWidget* entry = nullptr;
    GtkWidget* status = nullptr;
    FindPosition position;
    // The found-text signal does not say which call it answers, so search() and step() note it
    // here before they call the engine, and on_found reads it.
    Asked asked = Asked::Search;
    bool searching = false; // a search runs, which the next step continues

    FindState(GtkWidget* revealer, WebKitWebView* view) : bar(revealer), webview(view) {}
};

namespace {

// With wrap-around, a step past the last match goes on from the first; without it the engine would
// report a failure there, which on_not_found shows as no matches.
constexpr auto find_options = static_cast<guint32>(WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE)
    | static_cast<guint32>(WEBKIT_FIND_OPTIONS_WRAP_AROUND);

// The entry has the keyboard while the user searches: a screen reader
// says each new count as it comes, and reads the last with the entry (its
// description).
void show_position(FindState& find)
{
    if (auto bar = find.bar.lock()) {
        const std::string text = find.position.text();
        gtk_label_set_text(GTK_LABEL(find.status), text.c_str());
        support::describe_for_screen_readers(find.entry, text);
        // An empty text still clears the label and the description above, but there is nothing to
        // say aloud.
        if (!text.empty())
            support::announce_to_screen_readers(find.entry, text);
    }
}

// The controller belongs to the web view, so callers use the pointer at once and do not keep it.
// Null means that the view is gone.
WebKitFindController* controller_of(FindState& find)
{
    auto view = find.webview.lock();
    return view ? webkit_web_view_get_find_controller(view.get()) : nullptr;
}

// Gives "" once the bar is gone, which step() treats like an empty entry. The text is copied
// because GTK owns the returned buffer and changes it as the user types.
std::string entry_text(FindState& find)
{
    auto bar = find.bar.lock();
    return bar ? gtk_entry_get_text(GTK_ENTRY(find.entry)) : "";
}

void search(FindState& find)
{
    WebKitFindController* controller = controller_of(find);
    if (!controller)
        return;
    const std::string text = entry_text(find);
    // An emptied entry ends the search instead of looking for "": the highlights go, the count is
    // cleared, and a later step cannot continue the old search.
    if (text.empty()) {
        webkit_find_controller_search_finish(controller);
        find.searching = false;
        find.position.clear();
        show_position(find);
        return;
    }
    find.asked = Asked::Search;
    find.searching = true;
    webkit_find_controller_search(controller, text.c_str(), find_options, find_max_matches);
}

// Moves to the neighbouring match of the running search, and does nothing when the entry is empty.
// The new position is not shown here but in on_found, when the engine has answered.
void step(FindState& find, FindStep direction)
{
    WebKitFindController* controller = controller_of(find);
    if (!controller || entry_text(find).empty())
        return;
    // Once the bar was closed, that search is over and starts again.
    if (!find.searching) {
        search(find);
        return;
    }
    find.asked = direction == FindStep::Next ? Asked::Next : Asked::Previous;
    if (direction == FindStep::Next)
        webkit_find_controller_search_next(controller);
    else
        webkit_find_controller_search_previous(controller);
}

void close_bar(FindState& find)
{
    auto bar = find.bar.lock();
    // A bar that is already closed is left alone, so the call on_load_changed makes for each
    // committed page costs nothing while nobody is searching.
    if (!bar || !gtk_revealer_get_reveal_child(GTK_REVEALER(bar.get())))
        return;
    // The bar gives the keyboard back to the page as it slides away.
    gtk_revealer_set_reveal_child(GTK_REVEALER(bar.get()), FALSE);
    // Hidden as well, so that the keyboard cannot reach its parts.
    gtk_widget_hide(bar.get());
    if (WebKitFindController* controller = controller_of(find))
        webkit_find_controller_search_finish(controller);
    // The entry keeps its text, so clearing this flag is what makes the next step() start a new
    // search rather than continue the finished one.
    find.searching = false;
    find.position.clear();
    show_position(find);
}

void show_bar(FindState& find)
{
    auto bar = find.bar.lock();
    if (!bar)
        return;
    // close_bar() hid the widget, so it has to be shown again before it can slide out and before
    // its entry can take the keyboard.
    gtk_widget_show(bar.get());
    gtk_revealer_set_reveal_child(GTK_REVEALER(bar.get()), TRUE);
    gtk_widget_grab_focus(find.entry);
}

// -- the handlers --------------------------------------------------------

void on_search_changed(GtkSearchEntry*, gpointer data)
{
    // GtkSearchEntry holds this signal back for a moment while the user types, so a quickly typed
    // word does not start a search for each letter.
    support::assert_main_thread();
    search(*static_cast<FindState*>(data));
}

void on_next(GtkWidget*, gpointer data)
{
    support::assert_main_thread();
    step(*static_cast<FindState*>(data), FindStep::Next);
}

void on_previous(GtkWidget*, gpointer data)
{
    support::assert_main_thread();
    step(*static_cast<FindState*>(data), FindStep::Previous);
}

void on_stop(GtkWidget*, gpointer data)
{
    support::assert_main_thread();
    close_bar(*static_cast<FindState*>(data));
}

// Enter is "activate"; Shift+Enter, which the entry leaves alone, goes back.
gboolean on_entry_key(GtkWidget*, GdkEventKey* event, gpointer data)
{
    support::assert_main_thread();
    const bool enter = event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter
        || event->keyval == GDK_KEY_ISO_Enter;
    // The mask drops lock keys from the state: Shift+Enter with Num Lock on still compares equal
    // to GDK_SHIFT_MASK, while Ctrl+Shift+Enter does not and is left to the entry.
    const guint modifiers = event->state & static_cast<guint>(gtk_accelerator_get_default_mod_mask());
    if (!enter || modifiers != GDK_SHIFT_MASK)
        return FALSE;
    step(*static_cast<FindState*>(data), FindStep::Previous);
    return TRUE;
}

void on_found(WebKitFindController*, guint count, gpointer data)
{
    support::assert_main_thread();
    auto& find = *static_cast<FindState*>(data);
    // The engine's count is used only for a new search. After a step the matches are the same, so
    // the known position just moves by one.
    switch (find.asked) {
    case Asked::Search:
        find.position.found(count);
        break;
    case Asked::Next:
        find.position.next();
        break;
    case Asked::Previous:
        find.position.previous();
        break;
    }
    show_position(find);
}

void on_not_found(WebKitFindController*, gpointer data)
{
    support::assert_main_thread();
    auto& find = *static_cast<FindState*>(data);
    // Recorded as a search with zero matches, whichever request failed, so the bar shows that
    // result instead of keeping an older count.
    find.position.found(0);
    show_position(find);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data)
{
    support::assert_main_thread();
    // Until the commit the old page is still on screen and can be searched. A navigation that
    // never commits, such as one that turns into a download, leaves the bar open.
    if (event == WEBKIT_LOAD_COMMITTED)
        close_bar(*static_cast<FindState*>(data));
}

// A button showing only an icon, so it carries its name for screen readers
// and a tooltip, as the download bar's close button does.
GtkWidget* icon_button(const char* icon, std::string_view name)
{
    GtkWidget* button = gtk_button_new_from_icon_name(icon, GTK_ICON_SIZE_BUTTON);
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    gtk_widget_set_valign(button, GTK_ALIGN_CENTER);
    const std::string text(name);
    gtk_widget_set_tooltip_text(button, text.c_str());
    support::name_for_screen_readers(button, text);
    return button;
}

} // namespace

FindBar::FindBar(WebKitWebView* webview)
{
    support::assert_main_thread();
    GtkWidget* box = gtk_widget_get_parent(GTK_WIDGET(webview));
    // The web view must already be packed in a GtkBox. Otherwise m_state stays empty, and open()
    // and find_again() do nothing.
    g_return_if_fail(GTK_IS_BOX(box));

    GtkWidget* revealer = support::new_sliding_bar(support::BarEdge::below);
    GtkWidget* row = gtk_info_bar_new();
    gtk_info_bar_set_message_type(GTK_INFO_BAR(row), GTK_MESSAGE_OTHER);
    support::name_for_screen_readers(row, std::string(find_bar_name));
    gtk_container_add(GTK_CONTAINER(revealer), row);
    GtkWidget* content = gtk_info_bar_get_content_area(GTK_INFO_BAR(row));

    auto find = std::make_shared<FindState>(revealer, webview);
    find->entry = gtk_search_entry_new();
    const std::string placeholder(find_placeholder);
    gtk_entry_set_placeholder_text(GTK_ENTRY(find->entry), placeholder.c_str());
    support::name_for_screen_readers(find->entry, std::string(find_placeholder));
    gtk_entry_set_width_chars(GTK_ENTRY(find->entry), 28);
    gtk_box_pack_start(GTK_BOX(content), find->entry, FALSE, FALSE, 0);

    GtkWidget* previous = icon_button("go-up-symbolic", find_previous_label);
    GtkWidget* next = icon_button("go-down-symbolic", find_next_label);
    gtk_box_pack_start(GTK_BOX(content), previous, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(content), next, FALSE, FALSE, 0);

    find->status = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(find->status), 0.0F);
    // The label takes the spare width of the row, and its left alignment keeps the count next to
    // the buttons.
    gtk_widget_set_hexpand(find->status, TRUE);
    gtk_box_pack_start(GTK_BOX(content), find->status, TRUE, TRUE, 0);

    GtkWidget* close = icon_button("window-close-symbolic", find_close_label);
    gtk_box_pack_end(GTK_BOX(content), close, FALSE, FALSE, 0);

    support::connect_sharing(find->entry, "search-changed", G_CALLBACK(on_search_changed), find);
    support::connect_sharing(find->entry, "activate", G_CALLBACK(on_next), find);
    // The entry emits this signal and the two below from its own key bindings: Ctrl+G,
    // Ctrl+Shift+G and Escape.
    support::connect_sharing(find->entry, "next-match", G_CALLBACK(on_next), find);
    support::connect_sharing(find->entry, "previous-match", G_CALLBACK(on_previous), find);
    support::connect_sharing(find->entry, "stop-search", G_CALLBACK(on_stop), find);
    support::connect_sharing(find->entry, "key-press-event", G_CALLBACK(on_entry_key), find);
    support::connect_sharing(next, "clicked", G_CALLBACK(on_next), find);
    support::connect_sharing(previous, "clicked", G_CALLBACK(on_previous), find);
    support::connect_sharing(close, "clicked", G_CALLBACK(on_stop), find);
    // The controller and the view outlive the bar: their handlers end with it.
    WebKitFindController* controller = webkit_web_view_get_find_controller(webview);
    support::connect_sharing(controller, "found-text", G_CALLBACK(on_found), find, G_OBJECT(revealer));
    support::connect_sharing(controller, "failed-to-find-text", G_CALLBACK(on_not_found), find, G_OBJECT(revealer));
    support::connect_sharing(webview, "load-changed", G_CALLBACK(on_load_changed), find, G_OBJECT(revealer));

    gtk_widget_show_all(row);
    // Next to the web view, so above the download bar packed at the end.
    gtk_box_pack_end(GTK_BOX(box), revealer, FALSE, FALSE, 0);
    // A later gtk_widget_show_all() on the window would otherwise show the bar too. The row was
    // shown separately above, so show_bar() only has to show the revealer.
    gtk_widget_set_no_show_all(revealer, TRUE);
    m_state = std::move(find);
}

void FindBar::open()
{
    support::assert_main_thread();
    if (!m_state)
        return;
    show_bar(*m_state);
    // The text of the last search is still in the entry; selecting all of it lets the user type
    // over it or press Enter to search for it again.
    if (auto bar = m_state->bar.lock())
        gtk_editable_select_region(GTK_EDITABLE(m_state->entry), 0, -1);
}

void FindBar::find_again(FindStep direction)
{
    support::assert_main_thread();
    if (!m_state)
        return;
    // The bar is shown first, so with an empty entry, where step() does nothing, the user still
    // gets a place to type. With text left from a closed bar, step() starts that search anew.
    show_bar(*m_state);
    step(*m_state, direction);
}

} // namespace zelvani::windows
