#include "permissions/permission_questions_gtk.h"

#include "permissions/permission_bar_gtk.h"
#include "permissions/permission_decision.h"
#include "permissions/permission_store.h"
#include "support/atomic_file.h"
#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"
#include "support/signal_glib.h"
#include "support/small_file.h"

#include <cstdio>
#include <deque>
#include <memory>
#include <vector>

namespace zelvani::permissions {

namespace {

using support::GObjectPtr;

struct Pending {
    GObjectPtr<WebKitPermissionRequest> request;
    Asker asker;
    PermissionKinds kinds;
};

// Whatever is in the data folder under the answers file's name, it takes
// no longer than reading 64 KiB, and at worst counts as no answers.
PermissionStore read_answers(const std::string& path)
{
    if (path.empty())
        return {};
    const auto contents = support::read_small_file(path, max_store_file_size);
    if (!contents) {
        // No file yet is the usual case; anything else is worth a line.
        if (contents.error().problem != support::SmallFileProblem::Missing)
            std::fprintf(stderr, "Zelvani: the permission answers in %s cannot be read (%s); none apply\n",
                         path.c_str(), contents.error().reason.c_str());
        return {};
    }
    auto parsed = PermissionStore::parse(*contents);
    if (!parsed) {
        std::fprintf(stderr, "Zelvani: the permission answers in %s are damaged (%s); none apply\n", path.c_str(),
                     parsed.error().c_str());
        return {};
    }
    return std::move(*parsed);
}

// The questions of one web view: the answers, the requests waiting for the
// user (the first of them is the one in the bar), and the origin of the
// document the view shows.
class Questions : public std::enable_shared_from_this<Questions> {
public:
    Questions(WebKitWebView* webview, const origins::Allowed& allowed, std::string answers_file)
        : m_webview(webview),
          m_allowed(allowed),
          m_answers_file(std::move(answers_file)),
          m_answers(read_answers(m_answers_file))
    {
    }

    void take(WebKitPermissionRequest* request, PermissionKinds kinds)
    {
        Pending pending { GObjectPtr<WebKitPermissionRequest>::retain(request),
                          Asker { .origin = m_origin, .web_app_origin = m_allowed.web_app() }, std::move(kinds) };
        if (!settle(pending))
            return;
        m_waiting.push_back(std::move(pending));
        if (m_waiting.size() == 1)
            show_first();
    }

    // A new document in the view: what the old one asked is refused.
    void committed(const char* uri)
    {
        refuse_waiting();
        m_origin = origins::Origin::of_address(uri ? uri : "");
    }

    void page_gone()
    {
        refuse_waiting();
        m_origin.reset();
    }

private:
    // Decides `pending` when its answer is known; true when the user must be asked.
    bool settle(const Pending& pending)
    {
        switch (decide(pending.asker, pending.kinds, m_answers)) {
        case Decision::Allow:
            webkit_permission_request_allow(pending.request.get());
            return false;
        case Decision::Deny:
            webkit_permission_request_deny(pending.request.get());
            return false;
        case Decision::Ask:
            return true;
        }
        return false;
    }

    void show_first()
    {
        if (m_waiting.empty())
            return;
        // The bar lives in the window, the questions with the view's
        // handlers: either may go first.
        const bool shown = show_question(m_webview, question_text(m_waiting.front().kinds),
                                         [weak = weak_from_this()](Answer answer) {
                                             if (const auto questions = weak.lock())
                                                 questions->answered(answer);
                                         });
        if (!shown)
            refuse_waiting();
    }

    void answered(Answer answer)
    {
        Pending first = std::move(m_waiting.front());
        m_waiting.pop_front();
        // Only the web app's document asks, so the answer has an origin to keep.
        if (first.asker.origin)
            for (const PermissionKind kind : first.kinds)
                m_answers.remember(first.asker.origin->serialisation(), kind, answer);
        save();
        settle(first);
        // The answer may settle others that waited (the same question asked twice).
        std::erase_if(m_waiting, [this](const Pending& pending) { return !settle(pending); });
        show_first();
    }

    void save() const
    {
        if (m_answers_file.empty())
            return;
        if (auto saved = support::replace_file_atomically(m_answers_file, m_answers.serialise()); !saved)
            std::fprintf(stderr, "Zelvani: the permission answers could not be saved: %s\n", saved.error().c_str());
    }

    void refuse_waiting()
    {
        if (m_waiting.empty())
            return;
        hide_question(m_webview);
        for (const Pending& pending : std::exchange(m_waiting, {}))
            webkit_permission_request_deny(pending.request.get());
    }

    WebKitWebView* m_webview;
    const origins::Allowed& m_allowed;
    const std::string m_answers_file;
    PermissionStore m_answers;
    std::deque<Pending> m_waiting;
    std::optional<origins::Origin> m_origin;
};

// The kinds a request asks for; empty for requests the shell leaves to the engine.
PermissionKinds kinds_of(WebKitPermissionRequest* request)
{
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))
        return { PermissionKind::Location };
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        if (webkit_user_media_permission_is_for_display_device(media))
            return { PermissionKind::Screen };
        PermissionKinds kinds;
        if (webkit_user_media_permission_is_for_video_device(media))
            kinds.push_back(PermissionKind::Camera);
        if (webkit_user_media_permission_is_for_audio_device(media))
            kinds.push_back(PermissionKind::Microphone);
        return kinds;
    }
    return {};
}

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data)
{
    support::assert_main_thread();
    PermissionKinds kinds = kinds_of(request);
    if (kinds.empty())
        return FALSE; // the engine's own handler refuses it
    static_cast<Questions*>(data)->take(request, std::move(kinds));
    return TRUE;
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer data)
{
    support::assert_main_thread();
    if (event == WEBKIT_LOAD_COMMITTED)
        static_cast<Questions*>(data)->committed(webkit_web_view_get_uri(webview));
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data)
{
    support::assert_main_thread();
    static_cast<Questions*>(data)->page_gone();
}

void on_destroy(GtkWidget*, gpointer data)
{
    support::assert_main_thread();
    static_cast<Questions*>(data)->page_gone();
}

} // namespace

void ask_permissions(WebKitWebView* webview, const origins::Allowed& allowed, const std::string& answers_file)
{
    support::assert_main_thread();
    const auto questions = std::make_shared<Questions>(webview, allowed, answers_file);
    support::connect_sharing(webview, "permission-request", G_CALLBACK(on_permission_request), questions);
    support::connect_sharing(webview, "load-changed", G_CALLBACK(on_load_changed), questions);
    support::connect_sharing(webview, "web-process-terminated", G_CALLBACK(on_web_process_terminated), questions);
    support::connect_sharing(webview, "destroy", G_CALLBACK(on_destroy), questions);
}

} // namespace zelvani::permissions
