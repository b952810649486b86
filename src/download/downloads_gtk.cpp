#include "download/downloads_gtk.h"

#include "support/gobject_ptr_glib.h"
#include "support/main_loop_later_glib.h"
#include "support/run_on_main_glib.h"
#include "support/signal_glib.h"

#include <memory>
#include <utility>
#include <vector>

namespace zelvani::download {

namespace {

// One caller of `after_downloads_reported`, run once, by whichever comes
// first: the last report or the limit.
struct Waiting {
    std::function<void()> then;

    void run()
    {
        if (auto once = std::exchange(then, nullptr))
            once();
    }
};

// What a web view is owed by the engine; kept on the view and freed with it.
struct ComingDownloads {
    unsigned coming = 0;
    std::vector<std::shared_ptr<Waiting>> waiting;
};

constexpr const char* coming_key = "zelvani-downloads-coming";

ComingDownloads& coming_of(WebKitWebView* webview)
{
    auto* coming = static_cast<ComingDownloads*>(g_object_get_data(G_OBJECT(webview), coming_key));
    if (!coming) {
        coming = new ComingDownloads();
        g_object_set_data_full(G_OBJECT(webview), coming_key, coming,
                               [](gpointer data) { delete static_cast<ComingDownloads*>(data); });
    }
    return *coming;
}

void note_reported(WebKitWebView* webview)
{
    auto* coming = webview ? static_cast<ComingDownloads*>(g_object_get_data(G_OBJECT(webview), coming_key)) : nullptr;
    if (!coming || coming->coming == 0)
        return;
    if (--coming->coming > 0)
        return;
    // A caller may ask again from inside its callback.
    for (const auto& waiting : std::exchange(coming->waiting, {}))
        waiting->run();
}

struct Following {
    DownloadPlaceOf place_of;
    DownloadSaved saved;
};

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data)
{
    support::assert_main_thread();
    auto& follow = *static_cast<Following*>(data);
    // Taken in while the view that started it is there: the download knows
    // its bar from now on, whatever becomes of the view.
    const DownloadPlace place = follow.place_of(webkit_download_get_web_view(download));
    if (!place.budget || place.budget->admit(download))
        follow_download(download, place.shown_in, follow.saved);
    note_reported(webkit_download_get_web_view(download));
}

} // namespace

void follow_downloads(WebKitWebContext* context, DownloadPlaceOf place_of, DownloadSaved saved)
{
    support::assert_main_thread();
    support::connect_sharing(context, "download-started", G_CALLBACK(on_download_started),
                             std::make_shared<Following>(std::move(place_of), std::move(saved)));
}

void download_response(WebKitWebView* webview, WebKitResponsePolicyDecision* decision)
{
    support::assert_main_thread();
    ++coming_of(webview).coming;
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
}

void after_downloads_reported(WebKitWebView* webview, std::function<void()> then)
{
    support::assert_main_thread();
    auto waiting = std::make_shared<Waiting>(std::move(then));
    ComingDownloads& coming = coming_of(webview);
    if (coming.coming == 0) {
        waiting->run();
        return;
    }
    coming.waiting.push_back(waiting);
    support::run_later(download_report_limit, [waiting = std::move(waiting)] { waiting->run(); });
}

} // namespace zelvani::download
