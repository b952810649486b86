#include "permissions/permission_questions_gtk.h"

#include "permissions/permission_bar_gtk.h"
#include "permissions/permission_decision.h"
#include "permissions/permission_store.h"
#include "permissions/question_queue.h"
#include "support/atomic_file.h"
#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"
#include "support/small_file.h"

#include <cstdio>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zelvani::permissions {

namespace {

using support::GObjectPtr;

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

} // namespace

// The questions of one web view: the engine's requests waiting for the
// user, by the number the queue knows them by (question_queue.h decides
// what becomes of them), and the origin of the document the view shows.
class Questions : public std::enable_shared_from_this<Questions> {
public:
    Questions(QuestionBar& bar, const origins::Allowed& allowed, std::string answers_file)
        : m_bar(bar),
          m_allowed(allowed),
          m_answers_file(std::move(answers_file)),
          m_queue(read_answers(m_answers_file))
    {
    }

    void take(WebKitPermissionRequest* request, PermissionKinds kinds)
    {
        const Asker asker { .origin = m_origin, .web_app_origin = m_allowed.web_app() };
        const RequestId id = ++m_last_id;
        m_requests.emplace(id, GObjectPtr<WebKitPermissionRequest>::retain(request));
        carry_out(m_queue.request(id, asker, std::move(kinds)));
    }

    // A new document in the view: what the old one asked is refused.
    void committed(const char* uri)
    {
        carry_out(m_queue.refuse_waiting());
        m_origin = origins::Origin::of_address(uri ? uri : "");
    }

    // What the page learns of `kind` when it asks the platform rather
    // than for the thing: the same answers the questions go by.
    std::optional<PermissionState> state(const std::optional<origins::Origin>& querying, PermissionKind kind) const
    {
        const Asker asker { .origin = m_origin, .web_app_origin = m_allowed.web_app() };
        return remembered_state(asker, querying, kind, m_queue.answers());
    }

    void page_gone()
    {
        carry_out(m_queue.refuse_waiting());
        m_origin.reset();
    }

private:
    void carry_out(const QueueSteps& steps)
    {
        if (steps.save_answers)
            save();
        for (const auto& [id, answer] : steps.settled) {
            const auto found = m_requests.find(id);
            if (found == m_requests.end())
                continue;
            const GObjectPtr<WebKitPermissionRequest> request = std::move(found->second);
            m_requests.erase(found);
            if (answer == Answer::Allow)
                webkit_permission_request_allow(request.get());
            else
                webkit_permission_request_deny(request.get());
        }
        if (steps.hide_question)
            m_bar.hide();
        if (steps.ask)
            show(*steps.ask);
    }

    void show(const PermissionKinds& kinds)
    {
        // The bar's widgets live in the window, which may go first.
        const bool shown = m_bar.show(question_text(kinds), [weak = weak_from_this()](Answer answer) {
            if (const auto questions = weak.lock())
                questions->carry_out(questions->m_queue.answered(answer));
        });
        if (!shown)
            carry_out(m_queue.refuse_waiting());
    }

    void save() const
    {
        if (m_answers_file.empty())
            return;
        if (auto saved = support::replace_file_atomically(m_answers_file, m_queue.answers().serialise()); !saved)
            std::fprintf(stderr, "Zelvani: the permission answers could not be saved: %s\n", saved.error().c_str());
    }

    QuestionBar& m_bar; // outlives the questions
    const origins::Allowed& m_allowed;
    const std::string m_answers_file;
    QuestionQueue m_queue;
    std::unordered_map<RequestId, GObjectPtr<WebKitPermissionRequest>> m_requests;
    RequestId m_last_id = 0;
    std::optional<origins::Origin> m_origin;
};

namespace {

// The kinds a request asks for; empty for requests the shell leaves to the engine.
PermissionKinds kinds_of(WebKitPermissionRequest* request)
{
    if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request))
        return { PermissionKind::Location };
    if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
        auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
        // Screen capture is tested first and stands alone, whatever the video and audio tests
        // would say.
        if (webkit_user_media_permission_is_for_display_device(media))
            return { PermissionKind::Screen };
        // Camera goes before microphone to keep the order of all_permission_kinds.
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
    // TRUE tells WebKit that the request is dealt with, now or later, so every request taken must
    // end in an allow or a deny.
    return TRUE;
}

// The platform's permission queries: answered from the answers for the
// web app's own document, by the origin the engine says asks; every other
// query is the engine's.
gboolean on_query_permission_state(WebKitWebView*, WebKitPermissionStateQuery* query, gpointer data)
{
    support::assert_main_thread();
    const char* name = webkit_permission_state_query_get_name(query);
    const auto kind = kind_from_platform_name(name ? name : "");
    if (!kind)
        return FALSE;
    std::optional<origins::Origin> querying;
    if (WebKitSecurityOrigin* origin = webkit_permission_state_query_get_security_origin(query)) {
        g_autofree char* serialised = webkit_security_origin_to_string(origin);
        if (serialised)
            querying = origins::Origin::parse(serialised);
    }
    const auto state = static_cast<const Questions*>(data)->state(querying, *kind);
    if (!state)
        return FALSE;
    switch (*state) {
    case PermissionState::Granted:
        webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_GRANTED);
        break;
    case PermissionState::Denied:
        webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_DENIED);
        break;
    case PermissionState::Prompt:
        webkit_permission_state_query_finish(query, WEBKIT_PERMISSION_STATE_PROMPT);
        break;
    }
    return TRUE;
}

void on_load_changed(WebKitWebView* webview, WebKitLoadEvent event, gpointer data)
{
    support::assert_main_thread();
    // Before the commit a load can still be redirected or fail while the old document stays, so
    // only this event changes the origin.
    if (event == WEBKIT_LOAD_COMMITTED)
        static_cast<Questions*>(data)->committed(webkit_web_view_get_uri(webview));
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data)
{
    support::assert_main_thread();
    static_cast<Questions*>(data)->page_gone();
}

} // namespace

PermissionQuestions::PermissionQuestions(WebKitWebView* webview, QuestionBar& bar, const origins::Allowed& allowed,
                                         const std::string& answers_file)
    : m_questions(std::make_shared<Questions>(bar, allowed, answers_file))
{
    support::assert_main_thread();
    m_handlers.connect(webview, "permission-request", G_CALLBACK(on_permission_request), m_questions.get());
    m_handlers.connect(webview, "query-permission-state", G_CALLBACK(on_query_permission_state), m_questions.get());
    m_handlers.connect(webview, "load-changed", G_CALLBACK(on_load_changed), m_questions.get());
    m_handlers.connect(webview, "web-process-terminated", G_CALLBACK(on_web_process_terminated), m_questions.get());
}

// The view's end: what is still waiting is refused.
PermissionQuestions::~PermissionQuestions()
{
    m_handlers.disconnect_all();
    m_questions->page_gone();
}

} // namespace zelvani::permissions
