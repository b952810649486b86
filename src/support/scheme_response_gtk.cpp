/*
 * Answers a custom-scheme request from memory: the body is wrapped in a stream, the status and
 * headers are set on a response built around it, and that response then finishes the request.
 */
#include "support/scheme_response_gtk.h"

#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"

#include <libsoup/soup.h>

namespace zelvani::support {

void finish_scheme_request(WebKitURISchemeRequest* request, int status,
                           const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body)
{
    assert_main_thread();
    // g_bytes_new copies the body, so the caller's string may go away while WebKit still reads the
    // stream.
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes));
    // The stream holds its own reference to the bytes.
    g_bytes_unref(bytes);
    auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));

    webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(status), nullptr);
    SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : headers) {
        // Appending keeps headers that share a name, such as several Set-Cookie lines.
        soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
        if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
            webkit_uri_scheme_response_set_content_type(response.get(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), soup_headers); // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace zelvani::support
