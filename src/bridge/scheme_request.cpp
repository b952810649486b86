/*
 * Turns a scheme request into either a finished answer or an `InvokeRequest`, and a command's
 * response into an HTTP answer. `parse_scheme_request` settles preflight, method and web view
 * first; `read_invoke_request` then takes the headers and body through small readers that return a
 * value or a fault text, and the first fault becomes a 500 answer. A command that failed still
 * answers 200 and is marked by the response status header, while a transport fault has its own
 * status and no such header. All these answers carry the CORS headers.
 */
#include "bridge/scheme_request.h"

#include "bridge/json_reader.h"
#include "bridge/limits.h"
#include "bridge/media_type.h"
#include "bridge/names.h"
#include "support/text.h"

#include <expected>

namespace zelvani::bridge {

namespace {

constexpr std::string_view content_type_header = "Content-Type";
constexpr std::string_view octet_stream = "application/octet-stream";
constexpr std::string_view application_json = "application/json";

// Appends without looking for existing entries, so call it once per answer. The expose header is
// what lets a script of another origin read the response status header; browsers hide it
// otherwise.
void add_cors_headers(SchemeAnswer& answer)
{
    answer.headers.emplace_back("Access-Control-Allow-Origin", "*");
    answer.headers.emplace_back("Access-Control-Expose-Headers", std::string(names::response_status_header));
}

using Fault = std::string;

// A request header this shell reads as text. A valid value may also carry
// obs-text bytes, but those have no agreed character set, so such a value is
// refused rather than guessed at.
bool is_text_header_value(std::string_view value)
{
    return support::is_valid_header_value(value) && support::is_ascii(value);
}

// A missing or unreadable value means raw bytes, but a readable value that does not parse as a
// media type is a fault, not a fallback.
std::expected<std::string, Fault> media_type_of(const Headers& headers)
{
    const auto value = headers.find(content_type_header);
    // A type that cannot be read as text says nothing; treat it like no type.
    if (!value || !is_text_header_value(*value))
        return std::string(octet_stream);
    auto media_type = parse_media_type(*value);
    if (!media_type)
        return std::unexpected("unknown content type");
    return std::move(*media_type);
}

// The result is a view into `headers`, so it must be used or copied before they are moved or
// changed.
std::expected<std::string_view, Fault> text_header(const Headers& headers, std::string_view name)
{
    const auto value = headers.find(name);
    if (!value)
        return std::unexpected("missing " + std::string(name) + " header");
    if (!is_text_header_value(*value))
        return std::unexpected(header_words(name) + " header value must be a string");
    return *value;
}

std::expected<url::Url, Fault> origin_of(const Headers& headers)
{
    const auto value = headers.find("Origin");
    if (!value)
        return std::unexpected("missing Origin header");
    if (!is_text_header_value(*value))
        return std::unexpected("Origin header value must be a string");
    auto parsed = url::Url::parse(*value);
    if (!parsed)
        return std::unexpected("Origin header is not a valid URL");
    return std::move(*parsed);
}

// Faults of `text_header` pass through unchanged; only a value that is readable text but does not
// parse as an id gets the numeric wording.
std::expected<std::uint32_t, Fault> id_header(const Headers& headers, std::string_view name)
{
    auto text = text_header(headers, name);
    if (!text)
        return std::unexpected(std::move(text.error()));
    const auto id = parse_decimal_u32(*text);
    if (!id)
        return std::unexpected(header_words(name) + " header value must be a numeric string");
    return *id;
}

std::expected<void, Fault> check_headers(const Headers& headers)
{
    // The count is checked before the loop, which bounds how many entries the loop can visit.
    if (auto fits = check_header_count(headers.entries().size()); !fits)
        return fits;
    for (const auto& [name, value] : headers.entries()) {
        if (auto fits = check_header_size(name, value); !fits)
            return fits;
    }
    return {};
}

std::expected<InvokeBody, Fault> body_of(std::string_view media_type, std::string&& body)
{
    // Applies to every media type and comes before any parsing. A body of exactly the limit still
    // passes.
    if (body.size() > limits::max_body_bytes)
        return std::unexpected("request body is larger than " + std::to_string(limits::max_body_bytes) + " bytes");
    if (media_type == octet_stream)
        return InvokeBody(RawBytes { std::move(body) });
    if (media_type == application_json) {
        // Empty text is not valid JSON, so a call without arguments is read as `{}` here and never
        // reaches the parser.
        if (body.empty())
            return InvokeBody(nlohmann::json::object());
        auto value = read_json_body(std::move(body), limits::max_payload_nesting);
        if (!value)
            return std::unexpected(std::move(value.error()));
        return InvokeBody(std::move(*value));
    }
    return std::unexpected("content type " + std::string(media_type) + " is not implemented");
}

// Steps that can fail once the method and web view are settled, in the order
// the faults are reported.
std::expected<InvokeRequest, Fault> read_invoke_request(SchemeRequest&& request)
{
    // Each step returns at its first fault: a request lacking both the invoke key and the Origin
    // reports only the key.
    Headers& headers = request.headers;
    // The ceilings come before any header is interpreted.
    if (auto fits = check_headers(headers); !fits)
        return std::unexpected(std::move(fits.error()));
    auto media_type = media_type_of(headers);
    if (!media_type)
        return std::unexpected(std::move(media_type.error()));
    auto key = text_header(headers, names::invoke_key_header);
    if (!key)
        return std::unexpected(std::move(key.error()));
    auto origin = origin_of(headers);
    if (!origin)
        return std::unexpected(std::move(origin.error()));
    auto callback = id_header(headers, names::callback_header);
    if (!callback)
        return std::unexpected(std::move(callback.error()));
    auto error = id_header(headers, names::error_header);
    if (!error)
        return std::unexpected(std::move(error.error()));
    // Comes last, so a fault in any header returns before a large body is parsed.
    auto body = body_of(*media_type, std::move(request.body));
    if (!body)
        return std::unexpected(std::move(body.error()));
    // The key is a view into the headers, which move on below.
    std::string invoke_key(*key);
    return InvokeRequest {
        .command = command_from_uri(request.uri),
        .callback = *callback,
        .error = *error,
        .origin = std::move(*origin),
        .body = std::move(*body),
        .headers = std::move(headers),
        .invoke_key = std::move(invoke_key),
    };
}

} // namespace

std::string command_from_uri(std::string_view uri)
{
    std::string_view path = uri;
    if (const std::size_t scheme_end = uri.find("://"); scheme_end != std::string_view::npos) {
        const std::size_t path_begin = uri.find('/', scheme_end + 3);
        path = path_begin == std::string_view::npos ? std::string_view() : uri.substr(path_begin);
    }
    // Must come before decoding: an escaped "%3F" or "%23" belongs to the name and would otherwise
    // be taken for the start of a query or fragment.
    if (const std::size_t end = path.find_first_of("?#"); end != std::string_view::npos)
        path = path.substr(0, end);
    if (path.starts_with('/'))
        path.remove_prefix(1);
    // UTF-8 is checked after decoding, because one character may be spread over several percent
    // escapes.
    return support::utf8_lossy(support::percent_decode(path));
}

// The order decides the answer: a preflight succeeds even when the web view is gone, and a GET
// gets 405, not 500, in that case.
SchemeOutcome parse_scheme_request(SchemeRequest request, WebViewPresence web_view)
{
    if (request.method == "OPTIONS") {
        SchemeAnswer answer;
        // Lets the page send the bridge's own request headers. No methods are listed, since POST
        // needs no permission in a preflight.
        answer.headers.emplace_back("Access-Control-Allow-Headers", "*");
        add_cors_headers(answer);
        return answer;
    }
    if (request.method != "POST")
        return scheme_fault(405, "only POST and OPTIONS are allowed");
    switch (web_view) {
    case WebViewPresence::Present:
        break;
    case WebViewPresence::Gone:
        return scheme_fault(500, "failed to acquire webview reference");
    }
    auto invoke = read_invoke_request(std::move(request));
    if (!invoke)
        return scheme_fault(500, std::move(invoke.error()));
    return std::move(*invoke);
}

// Each alternative of the response has its own overload, so adding one to the variant without an
// overload here does not compile.
SchemeAnswer scheme_answer(const InvokeResponse& response)
{
    struct Visitor {
        SchemeAnswer operator()(const InvokeSuccessJson& ok) const
        {
            return { 200,
                     { { std::string(content_type_header), std::string(application_json) },
                       { std::string(names::response_status_header), "ok" } },
                     ok.json.text() };
        }
        SchemeAnswer operator()(const InvokeSuccessRaw& ok) const
        {
            return { 200,
                     { { std::string(content_type_header), std::string(octet_stream) },
                       { std::string(names::response_status_header), "ok" } },
                     ok.raw.bytes };
        }
        // The status is 200 here too; only the header value "error" tells this answer from a JSON
        // success.
        SchemeAnswer operator()(const InvokeError& error) const
        {
            return { 200,
                     { { std::string(content_type_header), std::string(application_json) },
                       { std::string(names::response_status_header), "error" } },
                     dump_json(error.value) };
        }
    };
    SchemeAnswer answer = std::visit(Visitor {}, response);
    add_cors_headers(answer);
    return answer;
}

// The CORS headers matter for faults as well: without them a page of another origin would see only
// a failed fetch, not the status and text.
SchemeAnswer scheme_fault(int status, std::string text)
{
    SchemeAnswer answer { status, { { std::string(content_type_header), "text/plain" } }, std::move(text) };
    add_cors_headers(answer);
    return answer;
}

} // namespace zelvani::bridge
