// A small stand-in for the Zelvani server, for trying the shell without one:
// it answers the configuration address and serves the demo web app, on the
// loopback interface only.

#include "options.h"
#include "routes.h"

#include <cstdio>
#include <string>
#include <vector>

#include <glib-unix.h>
#include <libsoup/soup.h>

namespace {

using zelvani::demo::Options;

struct ServerState {
    Options options;
};

void on_request(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer user_data)
{
    const auto& state = *static_cast<const ServerState*>(user_data);
    const auto answer = zelvani::demo::answer_request(soup_server_message_get_method(message), path,
                                                      state.options.issuer);
    soup_server_message_set_status(message, answer.status, nullptr);
    auto* headers = soup_server_message_get_response_headers(message);
    // The demo app changes while people work on it; never let the web view
    // show a stale copy.
    soup_message_headers_replace(headers, "Cache-Control", "no-store");
    if (answer.status == 405)
        soup_message_headers_replace(headers, "Allow", "GET, HEAD");
    if (!answer.disposition.empty())
        soup_message_headers_replace(headers, "Content-Disposition", std::string(answer.disposition).c_str());
    soup_server_message_set_response(message, answer.content_type.data(), SOUP_MEMORY_COPY, answer.body.data(),
                                     answer.body.size());
}

gboolean on_stop_signal(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_CONTINUE;
}

// The port the listener got, which differs from the requested one when
// that was 0.
int bound_port(SoupServer* server)
{
    GSList* uris = soup_server_get_uris(server);
    int port = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : -1;
    for (GSList* item = uris; item; item = item->next)
        g_uri_unref(static_cast<GUri*>(item->data));
    g_slist_free(uris);
    return port;
}

int run(ServerState& state)
{
    // Handlers go in before the address is printed: whoever reads it may
    // ask the server to stop at once.
    g_autoptr(GMainLoop) loop = g_main_loop_new(nullptr, FALSE);
    g_unix_signal_add(SIGTERM, on_stop_signal, loop);
    g_unix_signal_add(SIGINT, on_stop_signal, loop);

    g_autoptr(SoupServer) server = soup_server_new("server-header", "zelvani-demo-server", nullptr);
    soup_server_add_handler(server, nullptr, on_request, &state, nullptr);

    g_autoptr(GInetAddress) loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    g_autoptr(GSocketAddress) address = g_inet_socket_address_new(loopback, state.options.port);
    g_autoptr(GError) error = nullptr;
    if (!soup_server_listen(server, address, static_cast<SoupServerListenOptions>(0), &error)) {
        std::fprintf(stderr, "zelvani-demo-server: cannot listen on 127.0.0.1:%u: %s\n",
                     static_cast<unsigned>(state.options.port), error->message);
        return 1;
    }

    // Scripts read this first line to learn where the server is.
    std::printf("http://127.0.0.1:%d\n", bound_port(server));
    std::fflush(stdout);
    g_main_loop_run(loop);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    auto options = zelvani::demo::parse_options(args);
    if (!options) {
        std::fprintf(stderr, "zelvani-demo-server: %s\n\n%s", options.error().c_str(), zelvani::demo::usage.data());
        return 2;
    }
    if (options->help) {
        std::fputs(zelvani::demo::usage.data(), stdout);
        return 0;
    }
    ServerState state { std::move(*options) };
    return run(state);
}
