// Watches a program that embeds the web engine from inside, without changing
// it: loaded with LD_PRELOAD by the start-up benchmark, it stands in for a few
// engine entry points, calls the real ones and writes one line per event
// ("<wall-clock ms> <event> <detail>") to the file named by
// ZELVANI_BENCH_TRACE. The shell itself logs nothing, so this is how the
// benchmark sees the phases between exec and the web app's load: the web
// view mapped and first drawn, each page load, and each request of the
// shell's own URL schemes (the start page's files and its `connect` call)
// and its answer.
#include <webkit2/webkit2.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

int trace_fd = -1;

void trace(const char* event, const char* detail)
{
    if (trace_fd < 0)
        return;
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    char line[512];
    const int length = std::snprintf(line, sizeof line, "%lld.%03ld %s %s\n", static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000,
                                     (now.tv_nsec / 1000) % 1000, event, detail ? detail : "-");
    if (length > 0)
        (void)!write(trace_fd, line, static_cast<size_t>(length < static_cast<int>(sizeof line) ? length : static_cast<int>(sizeof line) - 1));
}

__attribute__((constructor)) void open_trace()
{
    if (const char* path = std::getenv("ZELVANI_BENCH_TRACE"))
        trace_fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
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

void on_scheme_request(WebKitURISchemeRequest* request, gpointer data)
{
    trace("scheme-request", webkit_uri_scheme_request_get_uri(request));
    auto* hook = static_cast<SchemeHook*>(data);
    hook->callback(request, hook->data);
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
    trace("scheme-answer", webkit_uri_scheme_request_get_uri(request));
    original(request, response);
}

void webkit_uri_scheme_request_finish(WebKitURISchemeRequest* request, GInputStream* stream, gint64 length,
                                      const gchar* content_type)
{
    static auto original = real<void (*)(WebKitURISchemeRequest*, GInputStream*, gint64, const gchar*)>(
        "webkit_uri_scheme_request_finish");
    trace("scheme-answer", webkit_uri_scheme_request_get_uri(request));
    original(request, stream, length, content_type);
}

void gtk_main()
{
    static auto original = real<void (*)()>("gtk_main");
    trace("main-loop", nullptr);
    original();
}

} // extern "C"
