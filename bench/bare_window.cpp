// The bare engine: one GTK window with one web view loading one address, and
// nothing else. The start-up benchmark measures the shell against it, so it
// does no more than the engine needs to show a page, plus a "bench:" scheme
// whose answer is the reference cost of a page's call into native code.
//
//   zelvani_bare_window [--no-compositing] [--sandbox] [--start-page DIR] URL
//
// --no-compositing  web view without accelerated compositing
// --sandbox         web process sandbox on
// --start-page DIR  first show the page in DIR (index.html and its files, on
//                   the "bench:" scheme), and load URL when that page POSTs
//                   to bench://localhost/next: the shell's road through its
//                   start page, with nothing of the shell on it
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct StartPage {
    const char* directory = nullptr;
    WebKitWebView* view = nullptr;
    const char* next = nullptr;
};

// Reads the whole POST body, as the shell's own scheme handler does, so the
// reference pays for moving the arguments too.
gsize drain_body(WebKitURISchemeRequest* request)
{
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (!stream)
        return 0;
    gsize total = 0;
    char buffer[16384];
    while (true) {
        const gssize got = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr);
        if (got <= 0)
            break;
        total += static_cast<gsize>(got);
    }
    g_object_unref(stream);
    return total;
}

const char* content_type_of(const std::string& path)
{
    if (path.ends_with(".css"))
        return "text/css";
    if (path.ends_with(".js"))
        return "text/javascript";
    return "text/html";
}

// The start page's files, read at each request as the shell's own scheme
// handler answers from its embedded copies.
bool answer_start_page_file(WebKitURISchemeRequest* request, const StartPage& start)
{
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (!start.directory || path.find("..") != std::string::npos)
        return false;
    if (path.empty() || path == "/")
        path = "/index.html";
    gchar* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents((std::string(start.directory) + path).c_str(), &contents, &length, nullptr))
        return false;
    GInputStream* body = g_memory_input_stream_new_from_data(contents, static_cast<gssize>(length), g_free);
    webkit_uri_scheme_request_finish(request, body, static_cast<gint64>(length), content_type_of(path));
    g_object_unref(body);
    return true;
}

void on_bench_request(WebKitURISchemeRequest* request, gpointer data)
{
    const auto& start = *static_cast<StartPage*>(data);
    if (std::strcmp(webkit_uri_scheme_request_get_http_method(request), "POST") != 0
        && answer_start_page_file(request, start))
        return;
    drain_body(request);
    if (start.view && std::strcmp(webkit_uri_scheme_request_get_path(request), "/next") == 0)
        webkit_web_view_load_uri(start.view, start.next);
    static const char answer[] = "true";
    GInputStream* body = g_memory_input_stream_new_from_data(answer, sizeof answer - 1, nullptr);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, sizeof answer - 1);
    webkit_uri_scheme_response_set_content_type(response, "application/json");
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", "*");
    soup_message_headers_append(headers, "Access-Control-Allow-Headers", "*");
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(body);
}

} // namespace

int main(int argc, char** argv)
{
    bool compositing = true;
    bool sandbox = false;
    const char* url = nullptr;
    static StartPage start;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-compositing") == 0)
            compositing = false;
        else if (std::strcmp(argv[i], "--start-page") == 0 && i + 1 < argc)
            start.directory = argv[++i];
        else if (std::strcmp(argv[i], "--sandbox") == 0)
            sandbox = true;
        else
            url = argv[i];
    }
    if (!url) {
        std::fprintf(stderr, "usage: %s [--no-compositing] [--sandbox] [--start-page DIR] URL\n", argv[0]);
        return 2;
    }
    gtk_init(nullptr, nullptr);

    WebKitWebContext* context = webkit_web_context_get_default();
    if (sandbox)
        webkit_web_context_set_sandbox_enabled(context, TRUE);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, "bench");
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bench");
    webkit_web_context_register_uri_scheme(context, "bench", on_bench_request, &start, nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "bare");
    gtk_window_set_default_size(GTK_WINDOW(window), 1180, 820);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* webview = webkit_web_view_new();
    if (!compositing) {
        WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(webview));
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
    gtk_container_add(GTK_CONTAINER(window), webview);
    if (start.directory) {
        start.view = WEBKIT_WEB_VIEW(webview);
        start.next = url;
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(webview), "bench://localhost/");
    } else {
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(webview), url);
    }
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
