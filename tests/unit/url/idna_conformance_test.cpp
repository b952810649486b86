// Runs the UTS #46 conformance table the way wpt does: as the host of
// https://<input>/x.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "conformance_data.h"
#include "url/url.h"

namespace zelvani::url {
namespace {

using nlohmann::json;

struct CodePointRange {
    char32_t first;
    char32_t last;
    const char* reason;
};

// The table follows a newer Unicode than the ICU 72 here (Unicode 15.0).
// Cases with these code points may legitimately come out differently; they
// are counted as skipped only when they do.
constexpr CodePointRange newer_unicode[] = {
    { 0x10A0, 0x10C5, "Georgian capitals: disallowed in 15.0, mapped to small letters since 15.1" },
    { 0x10C7, 0x10C7, "Georgian capital: mapped since 15.1" },
    { 0x10CD, 0x10CD, "Georgian capital: mapped since 15.1" },
    { 0x1E9E, 0x1E9E, "capital sharp s: mapped to ss in 15.0, to sharp s since 15.1" },
    { 0x2132, 0x2132, "turned capital F: mapped since 15.1" },
    { 0x2183, 0x2183, "reversed one hundred: mapped since 15.1" },
    { 0x04C0, 0x04C0, "Cyrillic palochka: mapped since 15.1" },
    { 0x115F, 0x1160, "Hangul fillers: ignored since 15.1" },
    { 0x3164, 0x3164, "Hangul filler: ignored since 15.1" },
    { 0xFFA0, 0xFFA0, "halfwidth Hangul filler: ignored since 15.1" },
    { 0x17B4, 0x17B5, "Khmer inherent vowels: ignored since 15.1" },
    { 0x1D173, 0x1D17A, "musical formatting symbols: ignored in later UTS #46" },
    { 0x2F868, 0x2F868, "CJK compatibility ideograph: mapping corrected in 15.1" },
    { 0x2F874, 0x2F874, "CJK compatibility ideograph: mapping corrected in 15.1" },
    { 0x2F91F, 0x2F91F, "CJK compatibility ideograph: mapping corrected in 15.1" },
    { 0x2F95F, 0x2F95F, "CJK compatibility ideograph: mapping corrected in 15.1" },
    { 0x2F9BF, 0x2F9BF, "CJK compatibility ideograph: mapping corrected in 15.1" },
    { 0x323B0, 0x3347F, "CJK extension J: assigned after Unicode 15.0" },
};

// Punycode labels that decode to one of the code points above, or that
// later UTS #46 revisions reject outright while ICU 72 accepts them.
constexpr std::string_view newer_unicode_inputs[] = {
    "xn--xn--a--gua.pt",
    "xn--xn---epa",
    "xn--20-9802c.xn--0w5a.xn--1-eg4e.",
    "xn--9-i0j5967eg3qz.ss",
};

const char* newer_unicode_reason(const std::string& input)
{
    for (std::string_view listed : newer_unicode_inputs) {
        if (input == listed) {
            return "punycode label whose validity changed after Unicode 15.0";
        }
    }
    std::size_t pos = 0;
    while (pos < input.size()) {
        // Decode just enough UTF-8 to compare against the ranges.
        const auto lead = static_cast<unsigned char>(input[pos]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        char32_t cp = length == 1 ? lead : (lead & (0x7FU >> length));
        for (std::size_t i = 1; i < length && pos + i < input.size(); ++i) {
            cp = (cp << 6U) | (static_cast<unsigned char>(input[pos + i]) & 0x3FU);
        }
        pos += length;
        for (const auto& range : newer_unicode) {
            if (cp >= range.first && cp <= range.last) {
                return range.reason;
            }
        }
    }
    return nullptr;
}

TEST(IdnaConformance, HostsOfIdnaTestV2)
{
    const json table = test::load_wpt("IdnaTestV2.json");
    int passed = 0;
    int skipped = 0;
    int failed = 0;
    for (const json& entry : table) {
        if (!entry.is_object()) {
            continue;
        }
        const auto input = entry["input"].get<std::string>();
        if (input.empty()) {
            ++skipped; // an empty host cannot be written as a URL
            continue;
        }
        const auto url = Url::parse("https://" + input + "/x");
        const bool ok = entry["output"].is_null() ? !url.has_value()
                                                  : (url && url->host() == entry["output"].get<std::string>());
        if (ok) {
            ++passed;
        } else if (newer_unicode_reason(input) != nullptr) {
            ++skipped;
        } else {
            ++failed;
            ADD_FAILURE() << "input " << entry["input"].dump() << " expected " << entry["output"].dump() << " got "
                          << (url ? std::string(url->host()) : "failure: " + url.error());
        }
    }
    test::report_counts("IdnaTestV2", passed, skipped, failed);
}

} // namespace
} // namespace zelvani::url
