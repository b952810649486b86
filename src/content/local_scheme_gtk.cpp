/*
 * Connects the local-content scheme to WebKitGTK. Registration hands WebKit a heap-allocated
 * handler, and each request then builds a LocalContentSource from it, computes the answer and
 * finishes the request within the same callback.
 */
#include "content/local_scheme_gtk.h"

#include "support/os_random.h"
#include "support/run_on_main_glib.h"
#include "support/scheme_response_gtk.h"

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
    support::assert_main_thread();
    const auto& handler = *static_cast<const SchemeHandler*>(user_data);
    // The policy in `source` is only a view of the handler's string, which outlives this call. The
    // nonce function draws anew for every placeholder.
    const LocalContentSource source { handler.table, handler.policy, [] { return support::random_u64(); } };
    Response answer = handle_local_request(source, webkit_uri_scheme_request_get_uri(request));

    support::finish_scheme_request(request, answer.status, answer.headers, answer.body);
}

} // namespace

void register_local_scheme(WebKitWebContext* context, const AssetTable& table, std::string_view policy)
{
    support::assert_main_thread();
    const std::string scheme(local_scheme);
    // WebKit owns the handler from here and frees it through the last argument. The handler holds
    // only a reference to the table, so the table must outlive it.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_local_request,
                                           new SchemeHandler { table, std::string(policy) },
                                           [](gpointer data) { delete static_cast<SchemeHandler*>(data); });
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          scheme.c_str());
}

} // namespace zelvani::content
