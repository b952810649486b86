// Watches a program that embeds the web engine from inside, without changing
// it: loaded with LD_PRELOAD by the start-up benchmark, it stands in for a few
// engine entry points, calls the real ones and writes one line per event
// ("<wall-clock ms> <event> <detail>") to the file named by
// ZELVANI_BENCH_TRACE. The shell itself logs nothing, so this is how the
// benchmark sees the phases between exec and the web app's load: the web
// view mapped and first drawn, each page load, and each request of the
// shell's own URL schemes (the start page's files and its `connect` call)
// and its answer, the navigation filter's rules compiled or looked up, and
// each web process the engine starts.
//
// With ZELVANI_BENCH_CALL_PHASES set, each request of a page-call scheme
// ("ipc" in the shell, "bench" in the bare window) writes one line instead
// of two, "call <uri> <phases>", with the moments of its handling in the
// program's main thread (see CallPhases), for the page-call benchmark.
#include <webkit2/webkit2.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

namespace {

int trace_fd = -1;
bool call_phases = false;

void trace(const char* event, const char* detail)
{
    if (trace_fd < 0)
        return;
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    char line[512];
    const int length = std::snprintf(line, sizeof line, "%lld.%03ld %s %s\n",
                                     static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000,
                                     (now.tv_nsec / 1000) % 1000, event, detail ? detail : "-");
    if (length > 0)
        (void)!write(
            trace_fd, line,
            static_cast<size_t>(length < static_cast<int>(sizeof line) ? length : static_cast<int>(sizeof line) - 1));
}

__attribute__((constructor)) void open_trace()
{
    if (const char* path = std::getenv("ZELVANI_BENCH_TRACE"))
        trace_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    call_phases = std::getenv("ZELVANI_BENCH_CALL_PHASES") != nullptr;
    unsetenv("ZELVANI_BENCH_CALL_PHASES");
    // The engine's helper processes must not load the shim too.
    unsetenv("LD_PRELOAD");
    unsetenv("ZELVANI_BENCH_TRACE");
    trace("exec-seen", nullptr);
}

template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer)
{
    static const char* const names[] = { "load-started", "load-redirected", "load-committed", "load-finished" };
    trace(names[event], webkit_web_view_get_uri(view));
}

void on_map(GtkWidget*, gpointer)
{
    trace("view-mapped", nullptr);
}

// Runs before the program's own handlers: when the engine asks.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer)
{
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        trace("policy-asked", webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        trace("response-policy-asked",
              webkit_uri_request_get_uri(
                  webkit_response_policy_decision_get_request(WEBKIT_RESPONSE_POLICY_DECISION(decision))));
    }
    return FALSE;
}

gboolean on_draw(GtkWidget* widget, cairo_t*, gpointer)
{
    trace("view-drawn", nullptr);
    g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(on_draw), nullptr);
    return FALSE;
}

struct SchemeHook {
    WebKitURISchemeRequestCallback callback;
    gpointer data;
    GDestroyNotify destroy;
};

double now_us()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// One page call in the program's main thread, from the engine handing the
// request over to the handler returning: when the handler first asks for
// the request's headers and when the engine has made them, when it asks for
// its body and has read the body's last byte, when it first makes a GBytes
// after that (the shell's answer, copied for the engine), when it makes the
// response and when it hands it to the engine. The
// handler itself is unchanged; these are the engine and GLib calls it makes.
// Per thread: the engine reads streams of its own on other threads.
struct CallPhases {
    bool active = false;
    double begin = 0, headers = 0, headers_made = 0, body = 0, body_read = 0, reply = 0, response = 0, answer = 0;
};
thread_local CallPhases current_call;

bool is_page_call(const char* uri)
{
    return uri && (std::strncmp(uri, "ipc:", 4) == 0 || std::strncmp(uri, "bench:", 6) == 0);
}

void mark(double& moment)
{
    if (current_call.active && moment == 0)
        moment = now_us();
}

void write_call_phases(const char* uri, double end)
{
    const CallPhases& call = current_call;
    auto after = [&](double moment) { return moment == 0 ? -1.0 : moment - call.begin; };
    char detail[400];
    std::snprintf(detail, sizeof detail, "%.160s %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f", uri, after(call.headers),
                  after(call.headers_made), after(call.body), after(call.body_read), after(call.reply),
                  after(call.response), after(call.answer), end - call.begin);
    trace("call", detail);
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data)
{
    auto* hook = static_cast<SchemeHook*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (!call_phases || !is_page_call(uri) || current_call.active) {
        trace("scheme-request", uri);
        hook->callback(request, hook->data);
        return;
    }
    current_call = CallPhases { .active = true, .begin = now_us() };
    hook->callback(request, hook->data);
    const double end = now_us();
    write_call_phases(uri, end);
    current_call = {};
}

void free_hook(gpointer data)
{
    auto* hook = static_cast<SchemeHook*>(data);
    if (hook->destroy)
        hook->destroy(hook->data);
    delete hook;
}

} // namespace

extern "C" {

GtkWidget* webkit_web_view_new()
{
    static auto original = real<GtkWidget* (*)()>("webkit_web_view_new");
    GtkWidget* view = original();
    trace("view-created", nullptr);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
    g_signal_connect(view, "map", G_CALLBACK(on_map), nullptr);
    g_signal_connect(view, "draw", G_CALLBACK(on_draw), nullptr);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    return view;
}

void webkit_web_context_register_uri_scheme(WebKitWebContext* context, const gchar* scheme,
                                            WebKitURISchemeRequestCallback callback, gpointer data,
                                            GDestroyNotify destroy)
{
    static auto original = real<void (*)(WebKitWebContext*, const gchar*, WebKitURISchemeRequestCallback, gpointer,
                                         GDestroyNotify)>("webkit_web_context_register_uri_scheme");
    original(context, scheme, on_scheme_request, new SchemeHook { callback, data, destroy }, free_hook);
}

void webkit_uri_scheme_request_finish_with_response(WebKitURISchemeRequest* request, WebKitURISchemeResponse* response)
{
    static auto original = real<void (*)(WebKitURISchemeRequest*, WebKitURISchemeResponse*)>(
        "webkit_uri_scheme_request_finish_with_response");
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    if (call_phases && is_page_call(uri))
        mark(current_call.answer);
    else
        trace("scheme-answer", uri);
    original(request, response);
}

SoupMessageHeaders* webkit_uri_scheme_request_get_http_headers(WebKitURISchemeRequest* request)
{
    static auto original = real<SoupMessageHeaders* (*)(WebKitURISchemeRequest*)>(
        "webkit_uri_scheme_request_get_http_headers");
    mark(current_call.headers);
    SoupMessageHeaders* headers = original(request);
    mark(current_call.headers_made);
    return headers;
}

GInputStream* webkit_uri_scheme_request_get_http_body(WebKitURISchemeRequest* request)
{
    static auto original = real<GInputStream* (*)(WebKitURISchemeRequest*)>("webkit_uri_scheme_request_get_http_body");
    mark(current_call.body);
    return original(request);
}

// The body is read when its stream says it has ended.
gssize g_input_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable, GError** error)
{
    static auto original = real<gssize (*)(GInputStream*, void*, gsize, GCancellable*, GError**)>(
        "g_input_stream_read");
    const gssize got = original(stream, buffer, count, cancellable, error);
    if (got <= 0)
        mark(current_call.body_read);
    return got;
}

GBytes* g_bytes_new(gconstpointer data, gsize size)
{
    static auto original = real<GBytes* (*)(gconstpointer, gsize)>("g_bytes_new");
    if (current_call.active && current_call.body_read != 0)
        mark(current_call.reply);
    return original(data, size);
}

WebKitURISchemeResponse* webkit_uri_scheme_response_new(GInputStream* stream, gint64 length)
{
    static auto original = real<WebKitURISchemeResponse* (*)(GInputStream*, gint64)>("webkit_uri_scheme_response_new");
    mark(current_call.response);
    return original(stream, length);
}

void webkit_uri_scheme_request_finish(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length,
                                      const gchar* content_type)
{
    static auto original = real<void (*)(WebKitURISchemeRequest*, GInputStream*, gint64, const gchar*)>(
        "webkit_uri_scheme_request_finish");
    trace("scheme-answer", webkit_uri_scheme_request_get_uri(request));
    original(request, stream, length, content_type);
}

gboolean gtk_init_with_args(int* argc, char*** argv, const char* parameter_string, const GOptionEntry* entries,
                            const char* translation_domain, GError** error)
{
    static auto original = real<gboolean (*)(int*, char***, const char*, const GOptionEntry*, const char*, GError**)>(
        "gtk_init_with_args");
    const gboolean result = original(argc, argv, parameter_string, entries, translation_domain, error);
    trace("toolkit-ready", nullptr);
    return result;
}

void gtk_init(int* argc, char*** argv)
{
    static auto original = real<void (*)(int*, char***)>("gtk_init");
    original(argc, argv);
    trace("toolkit-ready", nullptr);
}

// The shell's trial run of the sandbox launcher: started, then collected.
// The engine starts its own processes through the same call, later; the
// first start of the launcher is the trial run.
GSubprocess* g_subprocess_launcher_spawnv(GSubprocessLauncher* launcher, const gchar* const* argv, GError** error)
{
    static auto original = real<GSubprocess* (*)(GSubprocessLauncher*, const gchar* const*, GError**)>(
        "g_subprocess_launcher_spawnv");
    trace("subprocess-started", argv && argv[0] ? argv[0] : nullptr);
    // The engine's own processes, sandboxed (started through the sandbox
    // launcher, the program named further on) or not: a second web process
    // after the start page is a process swap.
    for (const gchar* const* arg = argv; arg && *arg; ++arg)
        if (std::strstr(*arg, "WebKitWebProcess")) {
            trace("web-process-started", *arg);
            break;
        }
    return original(launcher, argv, error);
}

gboolean g_subprocess_communicate_finish(GSubprocess* process, GAsyncResult* result, GBytes** out, GBytes** err,
                                         GError** error)
{
    static auto original = real<gboolean (*)(GSubprocess*, GAsyncResult*, GBytes**, GBytes**, GError**)>(
        "g_subprocess_communicate_finish");
    trace("subprocess-collected", nullptr);
    return original(process, result, out, err, error);
}

// The shell's page scripts going into the view: the first marks the start of
// attaching the bridge, the message handler its end.
void webkit_user_content_manager_add_script(WebKitUserContentManager* manager, WebKitUserScript* script)
{
    static auto original = real<void (*)(WebKitUserContentManager*, WebKitUserScript*)>(
        "webkit_user_content_manager_add_script");
    trace("script-added", nullptr);
    original(manager, script);
}

gboolean webkit_user_content_manager_register_script_message_handler(WebKitUserContentManager* manager,
                                                                     const gchar* name)
{
    static auto original = real<gboolean (*)(WebKitUserContentManager*, const gchar*)>(
        "webkit_user_content_manager_register_script_message_handler");
    const gboolean result = original(manager, name);
    trace("message-handler", name);
    return result;
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri)
{
    static auto original = real<void (*)(WebKitWebView*, const gchar*)>("webkit_web_view_load_uri");
    trace("load-uri", uri);
    original(view, uri);
}

// The navigation filter's rules: compiled into the store (save), or read
// back from it (lookup), then handed to the content manager.
void webkit_user_content_filter_store_save(WebKitUserContentFilterStore* store, const gchar* identifier, GBytes* source,
                                           GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)
{
    static auto original = real<void (*)(WebKitUserContentFilterStore*, const gchar*, GBytes*, GCancellable*,
                                         GAsyncReadyCallback, gpointer)>("webkit_user_content_filter_store_save");
    trace("filter-compile", identifier);
    original(store, identifier, source, cancellable, callback, data);
}

WebKitUserContentFilter* webkit_user_content_filter_store_save_finish(WebKitUserContentFilterStore* store,
                                                                      GAsyncResult* result, GError** error)
{
    static auto original = real<WebKitUserContentFilter* (*)(WebKitUserContentFilterStore*, GAsyncResult*, GError**)>(
        "webkit_user_content_filter_store_save_finish");
    WebKitUserContentFilter* filter = original(store, result, error);
    trace("filter-compiled", filter ? "ok" : "failed");
    return filter;
}

void webkit_user_content_filter_store_load(WebKitUserContentFilterStore* store, const gchar* identifier,
                                           GCancellable* cancellable, GAsyncReadyCallback callback, gpointer data)
{
    static auto original = real<void (*)(WebKitUserContentFilterStore*, const gchar*, GCancellable*,
                                         GAsyncReadyCallback, gpointer)>("webkit_user_content_filter_store_load");
    trace("filter-lookup", identifier);
    original(store, identifier, cancellable, callback, data);
}

WebKitUserContentFilter* webkit_user_content_filter_store_load_finish(WebKitUserContentFilterStore* store,
                                                                      GAsyncResult* result, GError** error)
{
    static auto original = real<WebKitUserContentFilter* (*)(WebKitUserContentFilterStore*, GAsyncResult*, GError**)>(
        "webkit_user_content_filter_store_load_finish");
    WebKitUserContentFilter* filter = original(store, result, error);
    trace("filter-looked-up", filter ? "found" : "missing");
    return filter;
}

void webkit_user_content_manager_add_filter(WebKitUserContentManager* manager, WebKitUserContentFilter* filter)
{
    static auto original = real<void (*)(WebKitUserContentManager*, WebKitUserContentFilter*)>(
        "webkit_user_content_manager_add_filter");
    trace("filter-added", webkit_user_content_filter_get_identifier(filter));
    original(manager, filter);
}

// The program's answers to the engine's policy questions.
void webkit_policy_decision_use(WebKitPolicyDecision* decision)
{
    static auto original = real<void (*)(WebKitPolicyDecision*)>("webkit_policy_decision_use");
    trace("policy-used", nullptr);
    original(decision);
}

// The server check's requests, in programs that make them in their own
// process (libcurl is looked up, not linked: the bare window has none).
int curl_easy_perform(void* handle)
{
    static auto original = real<int (*)(void*)>("curl_easy_perform");
    trace("check-request", nullptr);
    const int result = original(handle);
    trace("check-answer", nullptr);
    return result;
}

// The shell runs each check as a program of its own, which this shim does
// not follow: the check starts when that program does and is answered when
// it has been waited for.
std::atomic<pid_t> check_program { 0 };

int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                const posix_spawnattr_t* attributes, char* const argv[], char* const envp[])
{
    static auto original = real<int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*,
                                        const posix_spawnattr_t*, char* const[], char* const[])>("posix_spawn");
    const bool check = std::string_view(path).ends_with("/zelvani-server-check");
    if (check)
        trace("check-request", nullptr);
    const int result = original(pid, path, actions, attributes, argv, envp);
    if (check && result == 0)
        check_program = *pid;
    return result;
}

pid_t waitpid(pid_t pid, int* status, int options)
{
    static auto original = real<pid_t (*)(pid_t, int*, int)>("waitpid");
    const pid_t result = original(pid, status, options);
    if (result > 0 && result == check_program.load())
        trace("check-answer", nullptr);
    return result;
}

void gtk_main()
{
    static auto original = real<void (*)()>("gtk_main");
    trace("main-loop", nullptr);
    original();
}

} // extern "C"
