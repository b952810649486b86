// Domain to ASCII through ICU's UTS #46 implementation, so that the Unicode
// mapping tables come from the same ICU the web engine links against.
#include <unicode/uidna.h>

#include <array>

#include "host_parser.h"
#include "support/ascii.h"
#include "support/text.h"

namespace zelvani::url {
namespace {

// The URL standard asks for CheckBidi, CheckJoiners and nontransitional
// processing, and for UseSTD3ASCIIRules, VerifyDnsLength and CheckHyphens to
// be off. ICU has no switch for the last two, so their errors are masked out
// below instead.
constexpr std::uint32_t idna_options = UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII
    | UIDNA_NONTRANSITIONAL_TO_UNICODE;

constexpr std::uint32_t ignored_errors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG
    | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN
    | UIDNA_ERROR_HYPHEN_3_4;

// An ICU UTS #46 object is immutable once opened and documented as safe to
// share between threads, so one instance serves the whole process.
const UIDNA* idna_instance()
{
    static const UIDNA* const instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UIDNA* created = uidna_openUTS46(idna_options, &status);
        return U_SUCCESS(status) ? created : nullptr;
    }();
    return instance;
}

// The forbidden host code points, C0 controls, U+0025 (%) and U+007F DELETE.
bool is_forbidden_domain_code_point(unsigned char c)
{
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Plain ASCII names with no punycode label need only lower-casing; this is
// nearly every host seen in practice, so it skips ICU altogether.
bool needs_full_processing(std::string_view domain)
{
    std::size_t label_start = 0;
    for (std::size_t i = 0; i < domain.size(); ++i) {
        const auto c = static_cast<unsigned char>(domain[i]);
        if (c >= 0x80) {
            return true;
        }
        if (i == label_start && domain.size() - i >= 4 && (c | 0x20U) == 'x' && (domain[i + 1] | 0x20) == 'n'
            && domain[i + 2] == '-' && domain[i + 3] == '-') {
            return true;
        }
        if (c == '.') {
            label_start = i + 1;
        }
    }
    return false;
}

} // namespace

std::expected<std::string, ParseError> domain_to_ascii(std::string_view domain)
{
    std::string result;
    if (!needs_full_processing(domain)) {
        result.reserve(domain.size());
        for (char c : domain) {
            result += support::ascii_lower(c);
        }
    } else {
        const UIDNA* idna = idna_instance();
        if (idna == nullptr) {
            return std::unexpected(errors::invalid_domain);
        }
        // Percent-decoding may have produced bytes that are not UTF-8; they
        // stand for U+FFFD, which IDNA rejects.
        const std::string sanitized = support::is_valid_utf8(domain) ? std::string() : support::utf8_lossy(domain);
        const std::string_view source = sanitized.empty() ? domain : std::string_view(sanitized);
        result.resize(source.size() * 2 + 16);
        for (int attempt = 0; attempt < 2; ++attempt) {
            UErrorCode status = U_ZERO_ERROR;
            UIDNAInfo info = UIDNA_INFO_INITIALIZER;
            const int32_t length = uidna_nameToASCII_UTF8(idna, source.data(), static_cast<int32_t>(source.size()),
                                                          result.data(), static_cast<int32_t>(result.size()), &info,
                                                          &status);
            if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
                result.resize(static_cast<std::size_t>(length));
                continue;
            }
            if (U_FAILURE(status) || (info.errors & ~ignored_errors) != 0) {
                return std::unexpected(errors::invalid_domain);
            }
            result.resize(static_cast<std::size_t>(length));
            break;
        }
    }
    if (result.empty()) {
        return std::unexpected(errors::invalid_domain);
    }
    for (char c : result) {
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) {
            return std::unexpected(errors::invalid_host);
        }
    }
    return result;
}

} // namespace zelvani::url
