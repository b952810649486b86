/*
 * Builds a complete component set from an init in two passes: the base URL fills in what the init
 * leaves out, then the init's own values overwrite the result one by one. Protocol is handled
 * before hostname, port and pathname because their canonicalisation depends on it. For a pattern,
 * the init's values are kept as written apart from one stripped delimiter, and text from the base
 * is escaped. For a URL, each value of the init is canonicalised, and the first failure ends the
 * call.
 */
#include "pattern_init.h"

#include <charconv>

#include "pattern_canonicalize.h"
#include "pattern_generate.h"
#include "url_record.h"

namespace zelvani::url {
namespace {

constexpr ParseError invalid_base_url { "invalid base URL" };

// Text from a base URL is literal, so for a pattern its special characters must be escaped: a base
// path "/a+b" becomes "/a\+b", and the '+' is not read as a modifier.
std::string base_string(std::string_view value, InitKind kind)
{
    return kind == InitKind::pattern ? escape_pattern_string(value) : std::string(value);
}

// For a pattern, an escaped slash "\/" or a group that opens with a slash "{/" counts as absolute
// too.
bool is_absolute_pathname(std::string_view input, InitKind kind)
{
    if (input.empty()) {
        return false;
    }
    if (input[0] == '/') {
        return true;
    }
    if (kind == InitKind::url || input.size() < 2) {
        return false;
    }
    return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

// Stores value in target, canonicalised only for a URL. For a pattern, canonicalize is not called
// and the step cannot fail. On failure target keeps what it had, and the error goes to the caller.
template <typename Canonicalize>
std::expected<void, ParseError> apply(std::optional<std::string>& target, std::string value, InitKind kind,
                                      Canonicalize canonicalize)
{
    if (kind == InitKind::pattern) {
        target = std::move(value);
        return {};
    }
    auto canonical = canonicalize(value);
    if (!canonical) {
        return std::unexpected(canonical.error());
    }
    target = std::move(*canonical);
    return {};
}

} // namespace

std::expected<UrlPatternInit, ParseError> process_init(const UrlPatternInit& init, InitKind kind)
{
    UrlPatternInit result;
    // Starting from "" makes components that neither the base nor the init supplies come out empty
    // rather than unset.
    if (kind == InitKind::url) {
        result.protocol = result.username = result.password = result.hostname = result.port = result.pathname =
            result.search = result.hash = std::string();
    }
    // Outlives the block below because a relative pathname needs it again later.
    std::optional<Url> base;
    if (init.base_url) {
        auto parsed = Url::parse(*init.base_url);
        if (!parsed) {
            return std::unexpected(invalid_base_url);
        }
        base = std::move(*parsed);
        // A component is inherited from the base only when the init sets
        // nothing at least as specific.
        const bool has_protocol = init.protocol.has_value();
        // Each flag includes the ones before it, so setting one component cuts off inheritance for
        // everything after it. An init with only a port takes protocol and hostname from the base,
        // but not its port, pathname, search or hash.
        const bool up_to_hostname = has_protocol || init.hostname.has_value();
        const bool up_to_port = up_to_hostname || init.port.has_value();
        const bool up_to_pathname = up_to_port || init.pathname.has_value();
        const bool up_to_search = up_to_pathname || init.search.has_value();
        if (!has_protocol) {
            result.protocol = base_string(base->scheme(), kind);
        }
        // A pattern does not inherit credentials, so they stay unset there unless the init gives
        // them.
        if (kind != InitKind::pattern && !up_to_port && !init.username) {
            result.username = base_string(base->username(), kind);
        }
        // A username in the init also blocks the base's password, so credentials from two sources
        // are not mixed.
        if (kind != InitKind::pattern && !up_to_port && !init.username && !init.password) {
            result.password = base_string(base->password(), kind);
        }
        if (!up_to_hostname) {
            result.hostname = base_string(base->hostname(), kind);
        }
        if (!up_to_port) {
            result.port = std::string(base->port());
        }
        if (!up_to_pathname) {
            result.pathname = base_string(base->pathname(), kind);
        }
        if (!up_to_search) {
            result.search = base_string(base->query().value_or(""), kind);
        }
        if (!up_to_search && !init.hash) {
            result.hash = base_string(base->fragment().value_or(""), kind);
        }
    }
    if (init.protocol) {
        std::string_view value = *init.protocol;
        // Accepts both "https:" and "https". At most one colon is removed.
        if (value.ends_with(':')) {
            value.remove_suffix(1);
        }
        if (auto applied = apply(result.protocol, std::string(value), kind, canonicalize_protocol); !applied) {
            return std::unexpected(applied.error());
        }
    }
    if (init.username) {
        if (auto applied = apply(result.username, *init.username, kind, canonicalize_username); !applied) {
            return std::unexpected(applied.error());
        }
    }
    if (init.password) {
        if (auto applied = apply(result.password, *init.password, kind, canonicalize_password); !applied) {
            return std::unexpected(applied.error());
        }
    }
    // A view into result.protocol, taken once its final value is set, whether from the init or the
    // base. Nothing may assign result.protocol after this point, or the lambdas below would read a
    // dangling view.
    const std::optional<std::string_view> protocol = result.protocol ? std::optional<std::string_view>(*result.protocol)
                                                                     : std::nullopt;
    if (init.hostname) {
        if (auto applied = apply(result.hostname, *init.hostname, kind,
                                 [&](std::string_view value) { return canonicalize_hostname(value, protocol); });
            !applied) {
            return std::unexpected(applied.error());
        }
    }
    if (init.port) {
        if (auto applied = apply(result.port, *init.port, kind,
                                 [&](std::string_view value) { return canonicalize_port(value, protocol); });
            !applied) {
            return std::unexpected(applied.error());
        }
    }
    if (init.pathname) {
        std::string pathname = *init.pathname;
        // An opaque path has no directory to resolve against, so with such a base the pathname is
        // used as given.
        if (base && base->has_opaque_path() == false && !is_absolute_pathname(pathname, kind)) {
            // A relative pathname resolves against the base's directory.
            const std::string base_path = base_string(base->pathname(), kind);
            // Everything up to and including the last slash is kept: "c" against "/a/b" gives
            // "/a/c". Escaping adds no slashes, so the search also works on an escaped path.
            const std::size_t slash = base_path.rfind('/');
            if (slash != std::string::npos) {
                pathname.insert(0, base_path, 0, slash + 1);
            }
        }
        // An unset or empty protocol is treated as special. The choice affects URLs only, as
        // apply() ignores the canonicaliser for a pattern.
        const std::string_view scheme = result.protocol ? std::string_view(*result.protocol) : std::string_view();
        const bool special = scheme.empty() || is_special_scheme(scheme);
        if (auto applied = apply(result.pathname, std::move(pathname), kind,
                                 special ? canonicalize_pathname : canonicalize_opaque_pathname);
            !applied) {
            return std::unexpected(applied.error());
        }
    }
    if (init.search) {
        std::string_view value = *init.search;
        if (value.starts_with('?')) {
            value.remove_prefix(1);
        }
        if (auto applied = apply(result.search, std::string(value), kind, canonicalize_search); !applied) {
            return std::unexpected(applied.error());
        }
    }
    if (init.hash) {
        std::string_view value = *init.hash;
        // As with search, a single leading '#' is dropped and any further one belongs to the
        // value.
        if (value.starts_with('#')) {
            value.remove_prefix(1);
        }
        if (auto applied = apply(result.hash, std::string(value), kind, canonicalize_hash); !applied) {
            return std::unexpected(applied.error());
        }
    }
    return result;
}

} // namespace zelvani::url
