#pragma once

#include "content/asset_table.h"
#include "content/policy_completion.h"
#include "origins/origin.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvani::content {

// The custom scheme under which the shell serves its compiled-in files; its
// only host is "localhost".
using origins::local_origin;
using origins::local_scheme;

struct Asset {
    std::string bytes;
    std::string content_type;
    std::optional<std::string> policy; // Content-Security-Policy, for HTML documents only
};

struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers; // in insertion order
    std::string body;
};

// What serving needs besides the request: the files, the configured policy
// and where nonces come from. Plain data, so tests build their own.
struct LocalContentSource {
    const AssetTable& table;
    std::string_view policy;
    NonceSource nonce;
};

// Looks a request path up with the start page's fall-backs (".html",
// "/index.html", then index.html itself). Fails with "asset not found: " + path.
std::expected<Asset, std::string> get_asset(const LocalContentSource& source, std::string_view path);

// Answers one request of the local-content scheme. Every URL gets an answer:
// a file, the index.html fall-back, or a 500 with a plain-text reason.
Response handle_local_request(const LocalContentSource& source, std::string_view url);

} // namespace zelvani::content
