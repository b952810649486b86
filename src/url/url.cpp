/*
 * Turns a parsed record into a Url: one serialised string plus the offsets of its components.
 * parse() repairs the input's UTF-8, runs basic_parse() into a UrlRecord and passes that to
 * from_record(), which appends the pieces in order and notes each span as it goes. The getters
 * then cut views out of the string, so these stay valid only while the Url lives unchanged.
 */
#include "url.h"

#include <charconv>

#include "support/text.h"
#include "url_record.h"

namespace zelvani::url {
namespace {

std::uint32_t offset(const std::string& s)
{
    return static_cast<std::uint32_t>(s.size());
}

} // namespace

std::expected<Url, std::string> Url::parse(std::string_view input, const Url* base)
{
    // Pages hand us scalar-value strings; anything else would be converted
    // on the way, so do the same conversion here before parsing.
    std::string sanitized;
    if (!support::is_valid_utf8(input)) {
        // `input` views `sanitized` from here on, so that string has to live until parsing ends.
        sanitized = support::utf8_lossy(input);
        input = sanitized;
    }
    UrlRecord record;
    if (auto result = basic_parse(input, base, record); !result) {
        return std::unexpected(std::string(result.error().message));
    }
    return from_record(record);
}

Url Url::from_record(const UrlRecord& record)
{
    Url url;
    std::string& out = url.m_href;
    // The 16 covers separators and port: with a host these are at most "://", ":", "@", ":65535",
    // "?" and "#", 13 characters.
    out.reserve(record.scheme.size() + record.username.size() + record.password.size()
                + (record.host ? record.host->size() : 0) + record.path.size()
                + (record.query ? record.query->size() : 0) + (record.fragment ? record.fragment->size() : 0) + 16);
    out += record.scheme;
    url.m_scheme_end = offset(out);
    out += ':';
    if (record.host) {
        out += "//";
        url.m_username.begin = offset(out);
        if (record.includes_credentials()) {
            out += record.username;
            url.m_username.end = offset(out);
            if (!record.password.empty()) {
                out += ':';
                url.m_password.begin = offset(out);
                out += record.password;
                url.m_password.end = offset(out);
            } else {
                url.m_password = { offset(out), offset(out) };
            }
            out += '@';
        } else {
            url.m_username.end = url.m_username.begin;
            url.m_password = url.m_username;
        }
        url.m_hostname.begin = offset(out);
        out += *record.host;
        url.m_hostname.end = offset(out);
        // An empty port span sits at the host's end, so m_port.end is where the authority stops
        // with or without a port.
        url.m_port = { offset(out), offset(out) };
        if (record.port) {
            out += ':';
            url.m_port.begin = offset(out);
            char digits[8];
            const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, *record.port);
            out.append(digits, end);
            url.m_port.end = offset(out);
        }
    } else {
        url.m_username = { offset(out), offset(out) };
        url.m_password = url.m_hostname = url.m_port = url.m_username;
        // "/." keeps a path like //x from reading back as a host.
        if (!record.opaque_path && record.path.size() > 1 && record.path[0] == '/' && record.path[1] == '/') {
            // Written before the pathname span begins, so pathname() still gives "//x".
            out += "/.";
        }
    }
    url.m_pathname.begin = offset(out);
    out += record.path;
    url.m_pathname.end = offset(out);
    // An absent query and an empty one both leave an empty span; m_has_query tells them apart.
    url.m_query = { offset(out), offset(out) };
    if (record.query) {
        out += '?';
        url.m_query.begin = offset(out);
        out += *record.query;
        url.m_query.end = offset(out);
    }
    url.m_fragment = { offset(out), offset(out) };
    if (record.fragment) {
        out += '#';
        url.m_fragment.begin = offset(out);
        out += *record.fragment;
        url.m_fragment.end = offset(out);
    }
    url.m_port_number = record.port;
    url.m_has_host = record.host.has_value();
    url.m_opaque_path = record.opaque_path;
    url.m_special = record.is_special();
    url.m_has_query = record.query.has_value();
    url.m_has_fragment = record.fragment.has_value();
    return url;
}

std::string_view Url::host() const
{
    if (!m_has_host) {
        return {};
    }
    // Host, ":" and port are adjacent in the string, so one view covers them.
    return m_port_number ? view(m_hostname.begin, m_port.end) : view(m_hostname);
}

std::string_view Url::search() const
{
    if (!m_has_query || m_query.begin == m_query.end) {
        return {};
    }
    // begin is just past the "?", so one step back includes it.
    return view(m_query.begin - 1, m_query.end);
}

std::string_view Url::hash() const
{
    if (!m_has_fragment || m_fragment.begin == m_fragment.end) {
        return {};
    }
    return view(m_fragment.begin - 1, m_fragment.end);
}

std::optional<std::string_view> Url::query() const
{
    return m_has_query ? std::optional(view(m_query)) : std::nullopt;
}

std::optional<std::string_view> Url::fragment() const
{
    return m_has_fragment ? std::optional(view(m_fragment)) : std::nullopt;
}

std::string Url::origin() const
{
    const std::string_view s = scheme();
    if (s == "blob") {
        // A blob URL inherits the origin of the URL it was made from, but
        // only for the schemes that have a meaningful tuple origin.
        const auto inner = parse(pathname());
        if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) {
            return inner->origin();
        }
        return "null";
    }
    if (!m_special || s == "file") {
        return "null";
    }
    std::string out;
    out.reserve(m_port.end);
    out += s;
    out += "://";
    // host() starts after any credentials, so they stay out of the origin.
    out += host();
    return out;
}

} // namespace zelvani::url
