#pragma once

#include "url/url.h"

#include <optional>
#include <string>
#include <string_view>

namespace zelvani::origins {

// The custom scheme under which the shell serves its compiled-in files, and
// the origin of its only host, "localhost": the start page's.
inline constexpr std::string_view local_scheme = "zelvani";
inline constexpr std::string_view local_origin = "zelvani://localhost";

// A tuple origin: a scheme, a host and a port, the one whose pages a window
// may show and that may ask the user. There is none for an opaque origin (a
// data: page, a blank page, a file, a sandboxed document): every opaque origin
// serialises as "null", yet no two of them are the same origin, so nothing
// may be decided by one. Made only through `of` and `parse`, which refuse
// them, so holding an Origin is knowing it is a tuple.
class Origin {
public:
    // The origin of a document loaded from `address`, as the URL parser's
    // rule gives it: a web address's own (http, https, ws, wss, ftp), with
    // any user name, password, path or default port left out; a blob:
    // address's maker's, written into it, when that maker is an http(s)
    // page; the start page's for the local scheme's one host. Nothing for
    // any other address.
    static std::optional<Origin> of(const url::Url& address);
    // The same, for an address still to parse; nothing when it does not.
    static std::optional<Origin> of_address(std::string_view address);
    // An origin named by its ASCII serialisation ("https://host:8443"), as
    // the engine tells a document's or a file keeps one. Only the canonical
    // form: text that is no origin's own serialisation (a path, a user name,
    // a default port written out, capitals, "null") is none, so one origin
    // can never hide under two spellings.
    static std::optional<Origin> parse(std::string_view serialisation);

    const std::string& serialisation() const { return m_serialisation; }
    const std::string& scheme() const { return m_scheme; }
    // As the URL parser writes it: an IPv6 address in brackets.
    const std::string& hostname() const { return m_hostname; }

    friend bool operator==(const Origin& a, const Origin& b) { return a.m_serialisation == b.m_serialisation; }

private:
    Origin(std::string serialisation, std::string scheme, std::string hostname);

    std::string m_serialisation;
    std::string m_scheme;
    std::string m_hostname;
};

} // namespace zelvani::origins
