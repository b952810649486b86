#pragma once

#include "bridge/bridge_gtk.h"
#include "download/download_bar_gtk.h"
#include "download/downloads_gtk.h"
#include "download/script_download_budget_gtk.h"
#include "navigation/navigation_gtk.h"
#include "navigation/window_documents_gtk.h"
#include "origins/allowed.h"
#include "permissions/permission_bar_gtk.h"
#include "permissions/permission_questions_gtk.h"
#include "support/gobject_ptr_glib.h"
#include "windows/crash_recovery_gtk.h"
#include "windows/find_bar_gtk.h"
#include "windows/hang_bar_gtk.h"
#include "windows/popup_showing_gtk.h"
#include "windows/print_gtk.h"
#include "windows/rendering_mode.h"
#include "windows/window_keys_gtk.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zelvani::windows {

class WebAppView;

// Makes a pop-up for a new-window request of `opener` that the policy let
// through, and returns its web view (owned by its window), or null when
// none may open.
using PopupMaker =
    std::function<WebKitWebView*(WebAppView& opener, WebKitNavigationAction* action, navigation::PopupLoad load)>;

// What every view borrows from the application, which outlives them all.
struct ViewServices {
    const origins::Allowed& allowed;
    RenderingMode rendering;
    PopupMaker open_popup;
    // Closes window `main`, and with it the program.
    std::function<void()> close_main;
};

// What only window `main`'s view has: the navigation filter, the
// permission questions with their answers file, and the page bridge.
struct MainViewParts {
    // Where the navigation filter keeps its compiled rules; empty: no filter.
    std::string filter_folder;
    std::string answers_file; // empty: answers kept for this run
    bridge::Bridge& bridge;
    bridge::CallSite site;
    bridge::SharingViews sharing;
};

// What only a pop-up's view has: the view and request it was opened for.
struct PopupViewParts {
    WebAppView& opener;
    WebKitNavigationAction* action;
    navigation::PopupLoad load;
};

// One web view of the web app, in the window it fills, with everything that
// serves it: its bars, its keys, its navigation policy, its budgets and the
// watches on its documents. Window `main` and every pop-up get one, built
// the same way; the parts only one of them has are empty in the other.
// The widgets belong to the window; this object belongs to whoever keeps
// the window's views (window `main`'s run, `PopupWindows`), and goes as its
// window is destroyed. Main thread only.
class WebAppView {
public:
    // Window `main`'s view: a new web view on the engine's default context.
    static std::expected<std::unique_ptr<WebAppView>, std::string> for_main(GtkWindow* window,
                                                                            const ViewServices& services,
                                                                            MainViewParts main);
    // A pop-up's: a web view related to its opener's.
    static std::unique_ptr<WebAppView> for_popup(GtkWindow* window, const ViewServices& services, PopupViewParts popup);

    ~WebAppView();
    WebAppView(const WebAppView&) = delete;
    WebAppView& operator=(const WebAppView&) = delete;

    GtkWindow* window() const { return m_window; }
    WebKitWebView* webview() const { return m_webview; }

    // Loads the application address `connect` asked for (navigation_gtk.h).
    void load_connect_address(const std::string& address) { m_navigation.load_connect_address(address); }
    // Prints the page shown now, as `asker` asks (print_gtk.h).
    void print(PrintAsker asker) { m_prints.print(asker); }
    // Where the downloads this view starts go: its budget, and its own bar,
    // or, for a pop-up not shown yet, the bar of the window the user
    // clicked in.
    download::DownloadPlace download_place();

private:
    WebAppView(GtkWindow* window, WebKitWebView* webview, const ViewServices& services, WindowKind kind,
               WebAppView* opener, std::optional<MainViewParts> main, std::optional<PopupViewParts> popup);

    GtkWindow* m_window;
    WebKitWebView* m_webview;
    // The parts, in the order they must be made: the bars around the view
    // before the keys that open them; the pop-up's watch of its first
    // navigation before the navigation policy, which may stop the
    // "load-failed" signal; the download budget's watch of the user's
    // navigations before the navigation policy, which stops every
    // "decide-policy" signal it decides.
    download::DownloadBar m_download_bar;
    std::optional<permissions::QuestionBar> m_question_bar;
    FindBar m_find_bar;
    // A page that hangs is offered a stop, which the crash recovery (or, in
    // a pop-up, its closing) answers.
    HangBar m_hang_bar;
    PrintGuard m_prints;
    WindowKeys m_keys;
    std::optional<PopupShowing> m_showing;
    download::ScriptDownloads m_downloads;
    navigation::NavigationHook m_navigation;
    std::optional<navigation::MainWindowDocuments> m_documents;
    std::optional<CrashRecoveryWatch> m_recovery;
    std::optional<permissions::PermissionQuestions> m_questions;
    // A pop-up shows its downloads in its opener's bar until it shows;
    // the opener may close first.
    struct LentBar {
        LentBar(GtkWidget* lent, WebKitWebView* lender) : bar(lent), webview(lender) {}
        support::GWeakPtr<GtkWidget> bar;
        support::GWeakPtr<WebKitWebView> webview;
    };
    std::optional<LentBar> m_lent_bar;
};

} // namespace zelvani::windows
