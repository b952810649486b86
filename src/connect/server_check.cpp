#include "connect/server_check.h"

#include "connect/basic_auth.h"
#include "connect/trust_roots.h"
#include "support/text.h"

#include <curl/curl.h>

#include <memory>
#include <new>
#include <optional>
#include <utility>

namespace zelvani::connect {

namespace {

using Clock = std::chrono::steady_clock;

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// curl_global_init is not safe to race with itself or with other threads
// creating handles, and connect runs on worker threads. A function-local
// static runs it exactly once, on the first check, so the entry point needs
// no curl-specific set-up and only processes that connect pay for it. We never
// call curl_global_cleanup: the library lives as long as the process.
CURLcode initialise_curl_once()
{
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    return result;
}

// The product token curl's own tool sends. libcurl sends no User-Agent unless
// told, and the server sees the shell as "the HTTP client's default", so we
// name the client rather than the shell.
std::string default_user_agent()
{
    return std::string("curl/") + curl_version_info(CURLVERSION_NOW)->version;
}

// Collects one response body, refusing to grow past the cap. curl hands us
// decoded bytes in small pieces, so a gzip bomb is stopped here after at most
// the cap plus one piece, never after inflating it whole.
struct BodySink {
    std::string bytes;
    bool over_cap = false;
};

std::size_t on_body_bytes(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* sink = static_cast<BodySink*>(user);
    const std::size_t length = size * count;
    if (length > max_body_bytes - sink->bytes.size()) {
        sink->over_cap = true;
        return 0; // anything but `length` makes curl abort the transfer
    }
    try {
        sink->bytes.append(data, length);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    return length;
}

CheckFailure failure(CheckFailureKind kind, std::string detail)
{
    return CheckFailure { kind, std::move(detail) };
}

bool is_http_scheme(const url::Url& address)
{
    return address.scheme() == "http" || address.scheme() == "https";
}

// The address as curl gets it: without user information (sent as our own
// Authorization header instead, so curl's auth machinery stays out of it)
// and without fragment. The port is present only when it is not the scheme's
// default, which is what makes curl's Host header carry it only then.
std::string request_target(const url::Url& address)
{
    std::string target;
    target.append(address.protocol()).append("//").append(address.host()).append(address.pathname());
    if (const auto query = address.query())
        target.append("?").append(*query);
    return target;
}

// Options that stay the same for every request of one check. Returns false
// if curl refused any of them, so a check never runs half-configured.
bool set_fixed_options(CURL* handle, BodySink& sink, const std::string& user_agent, std::string_view trust_roots_pem,
                       char* error_buffer)
{
    curl_blob roots {};
    roots.data = const_cast<char*>(trust_roots_pem.data());
    roots.len = trust_roots_pem.size();
    roots.flags = CURL_BLOB_COPY;

    CURLcode result = CURLE_OK;
    const auto set = [&](CURLoption option, auto value) {
        if (result == CURLE_OK)
            result = curl_easy_setopt(handle, option, value);
    };
    set(CURLOPT_ERRORBUFFER, error_buffer);
    // Worker threads must not get signals from curl's timeouts.
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    // Redirects are followed by our own loop so the rules on which statuses
    // count, how many, and how Location resolves are ours, not curl's.
    set(CURLOPT_FOLLOWLOCATION, 0L);
    // The WHATWG parser has already normalised the path; curl must not
    // squash it differently.
    set(CURLOPT_PATH_AS_IS, 1L);
    // An empty proxy disables the proxy environment variables altogether;
    // "*" also keeps NO_PROXY-style logic from mattering.
    set(CURLOPT_PROXY, "");
    set(CURLOPT_NOPROXY, "*");
    set(CURLOPT_NETRC, static_cast<long>(CURL_NETRC_IGNORED));
    set(CURLOPT_USERAGENT, user_agent.c_str());
    // curl both sends the header and decodes the answer; only gzip is offered.
    set(CURLOPT_ACCEPT_ENCODING, "gzip");
    set(CURLOPT_SSLVERSION, long { +CURL_SSLVERSION_TLSv1_2 | +CURL_SSLVERSION_MAX_TLSv1_3 });
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    // Trust exactly the given roots: clear the compiled-in CA file and path so
    // neither they nor OpenSSL's defaults (and with them SSL_CERT_FILE and
    // SSL_CERT_DIR) are ever consulted.
    set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    set(CURLOPT_CAINFO_BLOB, &roots);
    set(CURLOPT_CONNECTTIMEOUT_MS, 30'000L);
    set(CURLOPT_WRITEFUNCTION, &on_body_bytes);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&sink));
    return result == CURLE_OK;
}

std::optional<std::string> location_header(CURL* handle)
{
    curl_header* header = nullptr;
    if (curl_easy_header(handle, "Location", 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header)
        return std::nullopt;
    return std::string(header->value);
}

bool is_followed_status(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string transfer_error(CURLcode code, const char* error_buffer)
{
    std::string detail = curl_easy_strerror(code);
    if (error_buffer[0] != '\0')
        detail.append(": ").append(error_buffer);
    return detail;
}

} // namespace

std::expected<std::string, CheckFailure> check_server(const url::Url& address)
{
    return check_server(address, builtin_trust_roots());
}

std::expected<std::string, CheckFailure> check_server(const url::Url& address, std::string_view trust_roots_pem,
                                                      std::chrono::milliseconds deadline_after)
{
    // The deadline counts from the start of the first request and covers
    // every redirect after it.
    const auto deadline = Clock::now() + deadline_after;

    if (!is_http_scheme(address))
        return std::unexpected(failure(CheckFailureKind::UnusableAddress, "not an http or https address"));
    if (const CURLcode init = initialise_curl_once(); init != CURLE_OK)
        return std::unexpected(failure(CheckFailureKind::UnusableAddress, curl_easy_strerror(init)));

    // Declared before the handle, which points at them until it is gone.
    BodySink sink;
    const std::string user_agent = default_user_agent();
    char error_buffer[CURL_ERROR_SIZE] = {};
    // A fresh handle per check: no connection, session, cookie or DNS entry is
    // shared with an earlier one.
    const EasyHandle handle(curl_easy_init());
    if (!handle)
        return std::unexpected(failure(CheckFailureKind::UnusableAddress, "could not create an HTTP client"));
    if (!set_fixed_options(handle.get(), sink, user_agent, trust_roots_pem, error_buffer))
        return std::unexpected(failure(CheckFailureKind::UnusableAddress, "could not configure the HTTP client"));

    url::Url current = address;
    for (int redirects = 0;; ++redirects) {
        const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (remaining.count() <= 0)
            return std::unexpected(failure(CheckFailureKind::DeadlinePassed, "deadline passed between redirects"));

        // Credentials go only with an address that carries them itself. The
        // URL parser copies user information into a resolved Location only
        // when it keeps scheme, host and port, so a redirect to another
        // origin, or from https to http, never takes them along.
        HeaderList headers(curl_slist_append(nullptr, "Accept: */*"));
        if (headers && (!current.username().empty() || !current.password().empty())) {
            const std::string authorization = "Authorization: "
                + basic_authorization(support::percent_decode(current.username()),
                                      support::percent_decode(current.password()));
            curl_slist* extended = curl_slist_append(headers.get(), authorization.c_str());
            if (!extended)
                headers.reset();
        }
        if (!headers)
            return std::unexpected(failure(CheckFailureKind::UnusableAddress, "out of memory"));

        const std::string target = request_target(current);
        sink.bytes.clear();
        sink.over_cap = false;
        error_buffer[0] = '\0';
        if (curl_easy_setopt(handle.get(), CURLOPT_URL, target.c_str()) != CURLE_OK
            || curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get()) != CURLE_OK
            || curl_easy_setopt(handle.get(), CURLOPT_TIMEOUT_MS, static_cast<long>(remaining.count())) != CURLE_OK)
            return std::unexpected(failure(CheckFailureKind::UnusableAddress, "could not configure the request"));

        const CURLcode code = curl_easy_perform(handle.get());
        if (code != CURLE_OK) {
            if (sink.over_cap)
                return std::unexpected(
                    failure(CheckFailureKind::BodyTooLarge, "body over " + std::to_string(max_body_bytes) + " bytes"));
            if (code == CURLE_OPERATION_TIMEDOUT)
                return std::unexpected(failure(CheckFailureKind::DeadlinePassed, transfer_error(code, error_buffer)));
            if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL)
                return std::unexpected(failure(CheckFailureKind::UnusableAddress, transfer_error(code, error_buffer)));
            return std::unexpected(failure(CheckFailureKind::Transport, transfer_error(code, error_buffer)));
        }

        long status = 0;
        curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &status);
        if (status >= 300 && status <= 398 && redirects == max_redirects)
            return std::unexpected(
                failure(CheckFailureKind::TooManyRedirects,
                        "status " + std::to_string(status) + " after " + std::to_string(max_redirects) + " redirects"));
        if (is_followed_status(status)) {
            if (const auto location = location_header(handle.get())) {
                auto next = url::Url::parse(support::utf8_lossy(*location), &current);
                if (!next)
                    return std::unexpected(failure(CheckFailureKind::BadRedirect, *location + ": " + next.error()));
                if (!is_http_scheme(*next))
                    return std::unexpected(
                        failure(CheckFailureKind::BadRedirect, std::string(next->href()) + ": not http or https"));
                current = std::move(*next);
                continue;
            }
        }
        if (status >= 400)
            return std::unexpected(failure(CheckFailureKind::ErrorStatus, "status " + std::to_string(status)));
        return support::utf8_lossy(sink.bytes);
    }
}

} // namespace zelvani::connect
