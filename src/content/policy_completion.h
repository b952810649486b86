#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zelvani::content {

// Markers a served document may carry where a fresh nonce belongs. They are
// long and odd enough never to occur in ordinary HTML.
inline constexpr std::string_view script_nonce_placeholder = "__ZELVANI_SCRIPT_NONCE_7f3c91__";
inline constexpr std::string_view style_nonce_placeholder = "__ZELVANI_STYLE_NONCE_7f3c91__";

struct PolicyHashes {
    std::span<const std::string_view> global_scripts;
    std::span<const std::string_view> document_scripts;
    std::span<const std::string_view> styles;
};

struct CompletedDocument {
    std::string document; // with every placeholder replaced by its nonce
    std::string policy;   // the Content-Security-Policy header value
};

// Source of nonces; the shell passes the kernel's random source, tests a
// predictable sequence.
using NonceSource = std::function<std::expected<std::uint64_t, std::string>()>;

// Completes `policy` for one HTML document: each placeholder gets a fresh
// nonce, and script-src/style-src gain 'self', the nonces and the hashes.
std::expected<CompletedDocument, std::string> complete_policy(std::string_view policy, std::string document,
                                                              const PolicyHashes& hashes, const NonceSource& nonce);

} // namespace zelvani::content
