#pragma once

#include "bridge/headers.h"
#include "bridge/invoke_types.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zelvani::bridge {

// One request of the "ipc" scheme as the web engine hands it over.
struct SchemeRequest {
    std::string method;
    std::string uri; // "ipc://localhost/plugin%3Anotification%7Cnotify", or just the path
    Headers headers;
    std::string body;
};

// One HTTP answer to a scheme request; the glue hands it to the engine as is.
struct SchemeAnswer {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers; // in order, Content-Type among them
    std::string body;
};

// Whether the web view the handler is bound to still exists when a request
// arrives; the glue knows, the parser must answer for it.
enum class WebViewPresence { Present, Gone };

// A request that needs no dispatch (preflight, refused method, transport
// fault) gets its answer here; every other one becomes an invoke request.
using SchemeOutcome = std::variant<SchemeAnswer, InvokeRequest>;

// Takes the request by value: its body (megabytes, perhaps) moves on into
// the call rather than being copied.
SchemeOutcome parse_scheme_request(SchemeRequest request, WebViewPresence web_view);

// The command named by a request URI: its path without the leading "/",
// percent-decoded, invalid UTF-8 replaced.
std::string command_from_uri(std::string_view uri);

// The answer for a command's response, CORS headers included.
SchemeAnswer scheme_answer(const InvokeResponse& response);

// A transport fault: status, "text/plain", the text, no response status.
SchemeAnswer scheme_fault(int status, std::string text);

} // namespace zelvani::bridge
