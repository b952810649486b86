#include "connect/config_document.h"

#include <nlohmann/json.hpp>

#include <cstddef>

namespace zelvani::connect {

namespace {

using Json = nlohmann::json;

// Walks the document as events and keeps only the issuer, so a hostile
// document (ten megabytes of "[" or of small numbers) costs a few counters
// instead of a tree many times its size. As a tree would, it lets the last
// of duplicate keys win.
class IssuerFinder final : public nlohmann::json_sax<Json> {
public:
    std::optional<std::string> issuer() const { return m_top_is_object ? m_issuer : std::nullopt; }

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }

    bool string(string_t& value) override
    {
        if (m_in_oidc && m_depth == 2 && m_key_is_issuer)
            m_issuer = value;
        return true;
    }

    bool start_object(std::size_t) override
    {
        if (m_depth == 0)
            m_top_is_object = true;
        if (m_depth == 1 && m_key_is_oidc)
            m_in_oidc = true;
        ++m_depth;
        return true;
    }

    bool end_object() override
    {
        --m_depth;
        if (m_depth == 1)
            m_in_oidc = false;
        return true;
    }

    bool start_array(std::size_t) override
    {
        ++m_depth;
        return true;
    }

    bool end_array() override
    {
        --m_depth;
        return true;
    }

    bool key(string_t& name) override
    {
        if (m_depth == 1) {
            m_key_is_oidc = name == "oidc";
            if (m_key_is_oidc)
                m_issuer.reset(); // a later "oidc" replaces an earlier one
        } else if (m_depth == 2 && m_in_oidc) {
            m_key_is_issuer = name == "issuer";
            if (m_key_is_issuer)
                m_issuer.reset();
        }
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    std::size_t m_depth = 0;
    bool m_top_is_object = false;
    bool m_key_is_oidc = false;
    bool m_in_oidc = false;
    bool m_key_is_issuer = false;
    std::optional<std::string> m_issuer;
};

} // namespace

std::optional<std::string> sign_in_issuer(std::string_view document)
{
    IssuerFinder finder;
    // Strict: text after the top-level value is an error, as is any syntax error.
    if (!Json::sax_parse(document, &finder, Json::input_format_t::json, /*strict=*/true))
        return std::nullopt;
    return finder.issuer();
}

} // namespace zelvani::connect
