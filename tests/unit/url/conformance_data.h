#pragma once

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelvani::url::test {

inline bool is_surrogate_escape(const std::string& text, std::size_t i, char low, char high)
{
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') {
        return false;
    }
    const char c0 = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 2])));
    const char c1 = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 3])));
    return c0 == 'd' && c1 >= low && c1 <= high;
}

// Some cases hold unpaired UTF-16 surrogates, which JSON allows but a UTF-8
// string cannot carry. A browser turns them into U+FFFD when they reach a URL
// API (USVString conversion), so the tests see what a page would pass.
inline std::string replace_lone_surrogates(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\\') {
            out += text[i++];
            continue;
        }
        if (is_surrogate_escape(text, i, '8', 'b') && is_surrogate_escape(text, i + 6, 'c', 'f')) {
            out.append(text, i, 12);
            i += 12;
        } else if (is_surrogate_escape(text, i, '8', 'f')) {
            out += "\\uFFFD";
            i += 6;
        } else {
            out.append(text, i, 2);
            i += 2;
        }
    }
    return out;
}

// Loads one of the web-platform-tests files from the test data folder the
// harness names in ZELVANI_TEST_DATA, or else the tree's own tests/data.
inline nlohmann::json load_wpt(const std::string& name)
{
    const char* root = std::getenv("ZELVANI_TEST_DATA");
    if (root == nullptr || *root == '\0') {
        root = ZELVANI_URL_TEST_DATA_FALLBACK;
    }
    const std::string path = std::string(root) + "/wpt/" + name;
    std::ifstream stream(path);
    if (!stream) {
        throw std::runtime_error("cannot open " + path);
    }
    std::string text;
    stream.seekg(0, std::ios::end);
    text.resize(static_cast<std::size_t>(stream.tellg()));
    stream.seekg(0, std::ios::beg);
    stream.read(text.data(), static_cast<std::streamsize>(text.size()));
    return nlohmann::json::parse(replace_lone_surrogates(text));
}

// Makes the tallies visible both in the XML report and on the console.
inline void report_counts(const std::string& table, int passed, int skipped, int failed)
{
    ::testing::Test::RecordProperty(table + "_passed", passed);
    ::testing::Test::RecordProperty(table + "_skipped", skipped);
    ::testing::Test::RecordProperty(table + "_failed", failed);
    std::printf("[ counts   ] %s: %d passed, %d skipped, %d failed\n", table.c_str(), passed, skipped, failed);
}

} // namespace zelvani::url::test
