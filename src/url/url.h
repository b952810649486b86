#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zelvani::url {

struct UrlRecord;

// A parsed URL, held as its serialisation plus the offsets of each
// component, so the getters are views and copying a Url is one string copy.
class Url {
public:
    // Parses by the WHATWG URL Standard; the error is a short English sentence saying why.
    static std::expected<Url, std::string> parse(std::string_view input, const Url* base = nullptr);

    std::string_view href() const { return m_href; }
    std::string_view protocol() const { return view(0, m_scheme_end + 1); }
    std::string_view scheme() const { return view(0, m_scheme_end); }
    std::string_view username() const { return view(m_username); }
    std::string_view password() const { return view(m_password); }
    // Hostname plus ":" and the port when a port is present.
    std::string_view host() const;
    // IPv6 addresses keep their brackets.
    std::string_view hostname() const { return view(m_hostname); }
    // "" when there is no port or it is the scheme's default.
    std::string_view port() const { return view(m_port); }
    std::string_view pathname() const { return view(m_pathname); }
    // "" or "?...": an empty query reads as "" here, as it does on the web.
    std::string_view search() const;
    // "" or "#...".
    std::string_view hash() const;

    // The raw query and fragment, which keep the difference between absent
    // (nullopt) and empty that search() and hash() hide.
    std::optional<std::string_view> query() const;
    std::optional<std::string_view> fragment() const;

    bool has_host() const { return m_has_host; }
    bool has_opaque_path() const { return m_opaque_path; }
    bool is_special() const { return m_special; }
    std::optional<std::uint16_t> port_number() const { return m_port_number; }
    // ASCII serialisation; "null" for opaque origins.
    std::string origin() const;

    // Builds the serialisation of a parser record.
    static Url from_record(const UrlRecord& record);

    friend bool operator==(const Url& a, const Url& b) { return a.m_href == b.m_href; }

private:
    struct Span {
        std::uint32_t begin = 0;
        std::uint32_t end = 0;
    };

    std::string_view view(std::uint32_t begin, std::uint32_t end) const
    {
        return std::string_view(m_href).substr(begin, end - begin);
    }
    std::string_view view(Span span) const { return view(span.begin, span.end); }

    std::string m_href;
    std::uint32_t m_scheme_end = 0;
    Span m_username;
    Span m_password;
    Span m_hostname;
    Span m_port;
    Span m_pathname;
    Span m_query;    // without the "?"
    Span m_fragment; // without the "#"
    std::optional<std::uint16_t> m_port_number;
    bool m_has_host = false;
    bool m_opaque_path = false;
    bool m_special = false;
    bool m_has_query = false;
    bool m_has_fragment = false;
};

} // namespace zelvani::url
