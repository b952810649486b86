/*
 * Answers requests for the start page files. handle_local_request cuts the URL down to a path,
 * get_asset finds and unpacks the file, and HTML documents also get their nonces and
 * Content-Security-Policy filled in on each request. Errors travel up as text and become the body
 * of a 500 response.
 */
#include "content/local_content.h"

#include "content/brotli_decode.h"
#include "content/content_type.h"
#include "support/text.h"

namespace zelvani::content {

namespace {

std::string as_key(std::string_view candidate)
{
    return candidate.starts_with('/') ? std::string(candidate) : "/" + std::string(candidate);
}

} // namespace

std::expected<Asset, std::string> get_asset(const LocalContentSource& source, std::string_view requested)
{
    std::string_view trimmed = requested;
    // The slash is cut before decoding, so only a literal one is dropped, not an encoded `%2F`.
    if (trimmed.ends_with('/'))
        trimmed.remove_suffix(1);
    std::string path = support::utf8_lossy(support::percent_decode(trimmed));
    if (path.empty())
        path = "index.html";
    else if (path.starts_with('/'))
        path.erase(0, 1);

    // Tried in this order: a request for `/about/` looks for `/about`, `/about.html`,
    // `/about/index.html` and at last `/index.html`.
    const std::string candidates[] = { as_key(path), as_key(path + ".html"), as_key(path + "/index.html"),
                                       "/index.html" };
    const CompressedAsset* found = nullptr;
    for (const auto& key : candidates) {
        if ((found = source.table.find(key)))
            break;
    }
    if (!found)
        return std::unexpected("asset not found: " + path);

    auto bytes = brotli_decode(found->brotli);
    if (!bytes)
        return std::unexpected(bytes.error());

    Asset asset;
    if (found->key.ends_with(".html")) {
        const PolicyHashes hashes { source.table.global_script_hashes, source.table.script_hashes_of(found->key),
                                    source.table.style_hashes };
        auto completed = complete_policy(source.policy, support::utf8_lossy(*bytes), hashes, source.nonce);
        if (!completed)
            return std::unexpected(completed.error());
        asset.bytes = std::move(completed->document);
        asset.policy = std::move(completed->policy);
    } else {
        asset.bytes = std::move(*bytes);
    }
    // This is the requested path, not the key found. `about` has no dot, so only the signature in
    // the bytes can make that page HTML.
    asset.content_type = choose_content_type(asset.bytes, path);
    return asset;
}

Response handle_local_request(const LocalContentSource& source, std::string_view url)
{
    url = url.substr(0, url.find_first_of("?#"));
    // A URL outside the origin leaves an empty path, which get_asset turns into `index.html`.
    const std::string_view path = url.starts_with(local_origin) ? url.substr(local_origin.size()) : std::string_view {};

    const std::pair<std::string, std::string> allow_origin { "Access-Control-Allow-Origin", std::string(local_origin) };
    auto failure = [&](std::string reason) {
        return Response { 500, { allow_origin, { "Content-Type", "text/plain" } }, std::move(reason) };
    };

    auto asset = get_asset(source, path);
    if (!asset)
        return failure(asset.error());
    // Checked before the response is built, so a policy that can't be a header fails the request
    // rather than letting the page out without one.
    if (asset->policy && !support::is_valid_header_value(*asset->policy))
        return failure("invalid Content-Security-Policy header value");

    Response response { 200, { allow_origin, { "Content-Type", asset->content_type } }, std::move(asset->bytes) };
    if (asset->policy)
        response.headers.emplace_back("Content-Security-Policy", std::move(*asset->policy));
    return response;
}

} // namespace zelvani::content
