/*
 * Connects one handler to the context's signal for new downloads; those admit_download accepts go
 * on to follow_download, and all share one stored callback.
 */
#include "download/downloads_gtk.h"

#include "download/script_download_budget_gtk.h"
#include "support/run_on_main_glib.h"
#include "support/signal_glib.h"

#include <memory>
#include <utility>

namespace zelvani::download {

namespace {

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data)
{
    support::assert_main_thread();
    // The callback is copied here, not moved, because later downloads need it again.
    if (admit_download(download))
        follow_download(download, *static_cast<DownloadSaved*>(data));
}

} // namespace

void follow_downloads(WebKitWebContext* context, DownloadSaved saved)
{
    support::assert_main_thread();
    support::connect_sharing(context, "download-started", G_CALLBACK(on_download_started),
                             std::make_shared<DownloadSaved>(std::move(saved)));
}

} // namespace zelvani::download
