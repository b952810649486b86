#include "content/local_scheme_gtk.h"

#include "support/os_random.h"
#include "support/run_on_main.h"

#include <libsoup/soup.h>

#include <memory>
#include <string>

namespace zelvani::content {

namespace {

struct SchemeHandler {
    const AssetTable& table;
    std::string policy;
};

void on_local_request(WebKitURISchemeRequest* request, gpointer user_data)
{
    const auto& handler = *static_cast<const SchemeHandler*>(user_data);
    const LocalContentSource source { handler.table, handler.policy, [] { return support::random_u64(); } };
    Response answer = handle_local_request(source, webkit_uri_scheme_request_get_uri(request));

    const auto size = static_cast<gssize>(answer.body.size());
    GBytes* bytes = g_bytes_new(answer.body.data(), answer.body.size());
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    g_object_unref(stream);

    webkit_uri_scheme_response_set_status(response, static_cast<guint>(answer.status), nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : answer.headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
        if (name == "Content-Type")
            webkit_uri_scheme_response_set_content_type(response, value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers); // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
}

} // namespace

void register_local_scheme(WebKitWebContext* context, const AssetTable& table, std::string_view policy)
{
    support::assert_main_thread();
    const std::string scheme(local_scheme);
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(), on_local_request, new SchemeHandler { table, std::string(policy) },
        [](gpointer data) { delete static_cast<SchemeHandler*>(data); });
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          scheme.c_str());
}

} // namespace zelvani::content
