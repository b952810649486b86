#include "download/downloads_gtk.h"

#include "download/download_bar_gtk.h"
#include "download/download_files.h"
#include "download/download_folder_glib.h"
#include "download/download_texts.h"
#include "download/file_manager_gio.h"
#include "download/file_name.h"
#include "download/script_download_budget.h"
#include "opener/spawn_detached_glib.h"
#include "opener/system_opener.h"
#include "support/gobject_ptr_glib.h"
#include "support/real_presses_gtk.h"
#include "support/run_on_main_glib.h"
#include "support/signal_glib.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace zelvani::download {

namespace {

using support::GObjectPtr;
using support::GWeakPtr;

// What one web view's downloads share: its bar, and the budget of downloads
// its scripts may start, whatever pages it shows. Kept on the web view and
// freed with it.
struct WebViewDownloads {
    // Owned by the box beside the web view, which may destroy it first.
    std::unique_ptr<GWeakPtr<GtkWidget>> bar;
    ScriptDownloadBudget budget;
    UserNavigations user_navigations;
};

constexpr const char* web_view_key = "zelvani-downloads";

WebViewDownloads* downloads_of(WebKitWebView* webview)
{
    return webview ? static_cast<WebViewDownloads*>(g_object_get_data(G_OBJECT(webview), web_view_key)) : nullptr;
}

// One download, from its start to its end; its handlers share it.
struct Download {
    DownloadSaved saved;
    std::string name;                               // the safe name it is saved under
    std::optional<std::filesystem::path> temporary; // once made
    std::unique_ptr<GWeakPtr<GtkWidget>> row;       // once shown; the bar owns it
    std::optional<std::uint64_t> total;
    bool failed = false;
};

void show_row(Download& state, WebKitDownload* download, const std::string& text)
{
    auto* downloads = downloads_of(webkit_download_get_web_view(download));
    auto bar = downloads ? downloads->bar->lock() : GObjectPtr<GtkWidget> {};
    if (!bar)
        return; // its window has closed: the file is saved all the same
    state.row = std::make_unique<GWeakPtr<GtkWidget>>(add_download_row(bar.get(), text));
}

// The download's row while the user has not closed it.
GObjectPtr<GtkWidget> row_of(Download& state)
{
    return state.row ? state.row->lock() : GObjectPtr<GtkWidget> {};
}

void fail(Download& state, WebKitDownload* download)
{
    if (state.failed)
        return;
    state.failed = true;
    if (state.temporary)
        discard(*state.temporary);
    const std::string text = failed_text(state.name.empty() ? std::string(fallback_name) : state.name);
    if (!state.row)
        show_row(state, download, text);
    if (auto row = row_of(state))
        show_download_failed(row.get(), text);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data)
{
    support::assert_main_thread();
    auto& state = *static_cast<Download*>(data);
    state.name = safe_file_name(suggested ? suggested : "");
    if (WebKitURIResponse* response = webkit_download_get_response(download)) {
        if (const guint64 length = webkit_uri_response_get_content_length(response); length > 0)
            state.total = length;
    }
    const auto folder = desktop_download_folder();
    auto ready = ensure_folder(folder);
    auto temporary = ready ? create_temporary(folder, state.name)
                           : std::expected<std::filesystem::path, std::string>(std::unexpect, ready.error());
    if (!temporary) {
        fail(state, download);
        webkit_download_cancel(download);
        return TRUE;
    }
    state.temporary = *temporary;
    gchar* uri = g_filename_to_uri(temporary->c_str(), nullptr, nullptr);
    // The file is our own, just made empty, so the engine may write over it.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    show_row(state, download, progress_text(state.name, 0, state.total));
    return TRUE;
}

void on_received_data(WebKitDownload* download, guint64, gpointer data)
{
    support::assert_main_thread();
    auto& state = *static_cast<Download*>(data);
    if (auto row = row_of(state)) {
        show_download_progress(
            row.get(), progress_text(state.name, webkit_download_get_received_data_length(download), state.total));
    }
}

void on_failed(WebKitDownload* download, GError*, gpointer data)
{
    support::assert_main_thread();
    fail(*static_cast<Download*>(data), download);
}

void open_with_desktop(const std::filesystem::path& path)
{
    opener::open_with_default_handler(path.string(), opener::spawn_detached);
}

// The engine reports "finished" after "failed" too; only a download that
// did not fail is complete.
void on_finished(WebKitDownload* download, gpointer data)
{
    support::assert_main_thread();
    auto& state = *static_cast<Download*>(data);
    if (state.failed || !state.temporary)
        return;
    auto placed = place_finished(*state.temporary, state.name);
    // A complete file that cannot take its name keeps the one it has, and
    // the bar says so: no failure of the last step may lose the bytes.
    if (!placed)
        std::fprintf(stderr, "The download keeps its temporary name: %s\n", placed.error().c_str());
    const std::filesystem::path file = placed ? *placed : *state.temporary;
    const std::string name = file.filename().string();
    if (auto row = row_of(state)) {
        show_download_finished(
            row.get(), placed ? finished_text(name) : kept_text(state.name, name), [file] { open_with_desktop(file); },
            [file] { show_in_file_manager(file, [folder = file.parent_path()] { open_with_desktop(folder); }); });
    }
    if (state.saved)
        state.saved(webkit_download_get_web_view(download), name);
}

// The user's when a navigation with the user's gesture fetched it and a
// press of the view, made by the time that navigation began, is left to
// vouch for it: one click whose handler sets a timer for each of twenty
// downloads asked for one.
Trigger trigger_of(WebViewDownloads& downloads, WebKitWebView* webview, WebKitDownload* download)
{
    WebKitURIRequest* request = webkit_download_get_request(download);
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    const auto started = uri ? downloads.user_navigations.take(uri, UserNavigations::Clock::now()) : std::nullopt;
    if (started && support::real_presses_of(GTK_WIDGET(webview)).take(*started))
        return Trigger::UserGesture;
    return Trigger::Script;
}

void tell_page_of_dropped_download(WebKitWebView* webview)
{
    // A fixed sentence with nothing of the page's in it, for the web app's
    // developers, who look in the console.
    static constexpr char script[] = "console.warn('Download cancelled: without the user asking, scripts may "
                                     "start at most 3 downloads in this window at once, then one every two "
                                     "minutes.')";
    static_assert(ScriptDownloadBudget::burst == 3 && ScriptDownloadBudget::interval == std::chrono::minutes(2),
                  "the console line names the budget");
    webkit_web_view_evaluate_javascript(webview, script, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data)
{
    support::assert_main_thread();
    const auto& saved = *static_cast<DownloadSaved*>(data);
    WebKitWebView* webview = webkit_download_get_web_view(download);
    if (auto* downloads = downloads_of(webview); downloads
        && !downloads->budget.admit(trigger_of(*downloads, webview, download), ScriptDownloadBudget::Clock::now())) {
        webkit_download_cancel(download);
        tell_page_of_dropped_download(webview);
        return;
    }
    auto state = std::make_shared<Download>();
    state->saved = saved;
    // Each handler holds a share of the state, so it lives as long as the
    // download's last handler, however late the engine reports.
    support::connect_sharing(download, "decide-destination", G_CALLBACK(on_decide_destination), state);
    support::connect_sharing(download, "received-data", G_CALLBACK(on_received_data), state);
    support::connect_sharing(download, "failed", G_CALLBACK(on_failed), state);
    support::connect_sharing(download, "finished", G_CALLBACK(on_finished), state);
}

// Only watches: notes the navigations the user makes, and decides nothing.
gboolean on_decide_policy(WebKitWebView* webview, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer)
{
    support::assert_main_thread();
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* downloads = downloads_of(webview);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    if (!downloads || !webkit_navigation_action_is_user_gesture(action))
        return FALSE;
    if (const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)))
        downloads->user_navigations.note(uri, UserNavigations::Clock::now());
    return FALSE;
}

} // namespace

void follow_downloads(WebKitWebContext* context, DownloadSaved saved)
{
    support::assert_main_thread();
    support::connect_sharing(context, "download-started", G_CALLBACK(on_download_started),
                             std::make_shared<DownloadSaved>(std::move(saved)));
}

GtkWidget* add_download_bar(WebKitWebView* webview)
{
    support::assert_main_thread();
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), GTK_WIDGET(webview), TRUE, TRUE, 0);
    GtkWidget* bar = create_download_bar();
    gtk_box_pack_end(GTK_BOX(box), bar, FALSE, FALSE, 0);
    auto* downloads = new WebViewDownloads { std::make_unique<GWeakPtr<GtkWidget>>(bar), ScriptDownloadBudget(),
                                             UserNavigations() };
    // A download is the user's only with a press the toolkit saw here.
    support::real_presses_of(GTK_WIDGET(webview));
    g_object_set_data_full(G_OBJECT(webview), web_view_key, downloads,
                           [](gpointer data) { delete static_cast<WebViewDownloads*>(data); });
    // The handler reads the state above, which the web view frees only
    // when it is finalized, after its handlers are gone.
    g_signal_connect(webview, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    return box;
}

} // namespace zelvani::download
