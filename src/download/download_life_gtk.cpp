#include "download/download_life_gtk.h"

#include "download/download_bar_gtk.h"
#include "download/download_files.h"
#include "download/download_folder_glib.h"
#include "download/download_texts.h"
#include "download/file_manager_gio.h"
#include "download/file_name.h"
#include "opener/spawn_detached_glib.h"
#include "opener/system_opener.h"
#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"
#include "support/signal_glib.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

namespace zelvani::download {

namespace {

using support::GObjectPtr;
using support::GWeakPtr;

// One download, from its start to its end; its handlers share it.
struct Download {
    DownloadSaved saved;
    // The bar that shows it and its view, as they were when the download
    // started: a pop-up that never showed lends its opener's, and may close
    // at once.
    std::unique_ptr<GWeakPtr<GtkWidget>> bar;
    std::unique_ptr<GWeakPtr<WebKitWebView>> shown_in;
    std::string name;                               // the safe name it is saved under
    std::optional<std::filesystem::path> temporary; // once made
    std::unique_ptr<GWeakPtr<GtkWidget>> row;       // once shown; the bar owns it
    std::optional<std::uint64_t> total;
    bool failed = false;
};

void show_row(Download& state, const std::string& text)
{
    // Once its window has closed, the file is saved all the same.
    if (GtkWidget* row = add_download_row(state.bar->lock().get(), text))
        state.row = std::make_unique<GWeakPtr<GtkWidget>>(row);
}

// The download's row while the user has not closed it.
GObjectPtr<GtkWidget> row_of(Download& state)
{
    return state.row ? state.row->lock() : GObjectPtr<GtkWidget> {};
}

void fail(Download& state)
{
    if (state.failed)
        return;
    state.failed = true;
    if (state.temporary)
        discard(*state.temporary);
    const std::string text = failed_text(state.name.empty() ? std::string(fallback_name) : state.name);
    if (!state.row)
        show_row(state, text);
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
        fail(state);
        webkit_download_cancel(download);
        return TRUE;
    }
    state.temporary = *temporary;
    g_autofree gchar* uri = g_filename_to_uri(temporary->c_str(), nullptr, nullptr);
    // The file is our own, just made empty, so the engine may write over it.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri);
    show_row(state, progress_text(state.name, 0, state.total));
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

void on_failed(WebKitDownload*, GError*, gpointer data)
{
    support::assert_main_thread();
    fail(*static_cast<Download*>(data));
}

void open_with_desktop(const std::filesystem::path& path)
{
    opener::open_with_default_handler(path.string(), opener::spawn_detached);
}

// The engine reports "finished" after "failed" too; only a download that
// did not fail is complete.
void on_finished(WebKitDownload*, gpointer data)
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
        state.saved(state.shown_in->lock().get(), name);
}

} // namespace

void follow_download(WebKitDownload* download, DownloadShownIn shown_in, DownloadSaved saved)
{
    support::assert_main_thread();
    auto state = std::make_shared<Download>();
    state->saved = std::move(saved);
    state->bar = std::make_unique<GWeakPtr<GtkWidget>>(shown_in.bar);
    state->shown_in = std::make_unique<GWeakPtr<WebKitWebView>>(shown_in.webview);
    // Each handler holds a share of the state, so it lives as long as the
    // download's last handler, however late the engine reports.
    support::connect_sharing(download, "decide-destination", G_CALLBACK(on_decide_destination), state);
    support::connect_sharing(download, "received-data", G_CALLBACK(on_received_data), state);
    support::connect_sharing(download, "failed", G_CALLBACK(on_failed), state);
    support::connect_sharing(download, "finished", G_CALLBACK(on_finished), state);
}

} // namespace zelvani::download
