/*
 * Turns host text into its serialised form by one of three routes. A leading '[' selects IPv6,
 * is_opaque selects percent-encoding, and the rest goes through domain_to_ascii and may still turn
 * out to be IPv4. Brackets must be tested first, because the opaque route rejects '['.
 */
#include "host_parser.h"

#include "ip_address.h"
#include "percent_encoding.h"
#include "support/text.h"

namespace zelvani::url {

bool is_forbidden_host_code_point(unsigned char c)
{
    switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
        return true;
    default:
        return false;
    }
}

namespace {

std::expected<std::string, ParseError> parse_opaque_host(std::string_view input)
{
    // '%' is not in the forbidden set, so escapes already in the input get past this check.
    for (char c : input) {
        if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) {
            return std::unexpected(errors::invalid_host);
        }
    }
    std::string out;
    out.reserve(input.size());
    append_percent_encoded(out, input, EncodeSet::c0_control);
    return out;
}

} // namespace

std::expected<std::string, ParseError> parse_host(std::string_view input, bool is_opaque)
{
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']' || input.size() < 2) {
            return std::unexpected(errors::invalid_ipv6);
        }
        auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) {
            return std::unexpected(address.error());
        }
        std::string out = "[";
        serialize_ipv6(out, *address);
        out += ']';
        return out;
    }
    if (is_opaque) {
        return parse_opaque_host(input);
    }
    // Decoding happens once: "%2541" becomes "%41", which domain_to_ascii then rejects for its
    // '%'.
    std::expected<std::string, ParseError> ascii_domain = input.find('%') == std::string_view::npos
        ? domain_to_ascii(input)
        : domain_to_ascii(support::percent_decode(input));
    if (!ascii_domain) {
        return ascii_domain;
    }
    if (ends_in_a_number(*ascii_domain)) {
        auto address = parse_ipv4(*ascii_domain);
        if (!address) {
            return std::unexpected(address.error());
        }
        // serialize_ipv4 appends, so the domain text has to go first.
        ascii_domain->clear();
        serialize_ipv4(*ascii_domain, *address);
    }
    return ascii_domain;
}

} // namespace zelvani::url
