/*
 * Checks which content type a body and its path give together. The table runs choose_content_type,
 * where a signature found in the body decides first and the path's extension settles the rest. The
 * second test calls sniff_content_type alone, whose empty result means that no signature matched.
 */
#include "content/content_type.h"

#include <gtest/gtest.h>

using namespace zelvani::content;
using namespace std::string_view_literals;

TEST(ContentType, ChoiceBySignatureThenExtension)
{
    struct Case {
        std::string_view body;
        std::string_view path;
        std::string_view want;
    };
    // Rows whose bytes hold a NUL need the sv suffix: a string_view made from a plain literal ends
    // at the first NUL, so the wasm row would arrive as an empty body and the WebP row would lose
    // its WEBP mark.
    const Case cases[] = {
        // The three start page files.
        { "<!DOCTYPE html>\n<html lang=\"nl\">", "index.html", "text/html" },
        { ":root {\n  --bg: #0a5a3c;", "start.css", "text/css" },
        { "\"use strict\";\n", "start.js", "text/javascript" },
        // HTML is sniffed whatever the name says.
        { "  <!doctype HTML><p>", "index", "text/html" },
        { "\xef\xbb\xbf<html>", "nothing/here", "text/html" },
        // Binary signatures beat the extension.
        { "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"sv, "logo.css", "image/png" },
        { "%PDF-1.7\n"sv, "report.bin", "application/pdf" },
        { "RIFF\x10\0\0\0WEBPVP8 "sv, "x.txt", "image/webp" },
        { "\x1f\x8b\x08\0"sv, "x.js", "application/gzip" },
        { "wOF2\0\1\0\0"sv, "font", "font/woff2" },
        { "\0asm\1\0\0\0"sv, "module.mjs", "application/wasm" },
        // SVG is only told by its name.
        { "<?xml version=\"1.0\"?><svg/>", "ball.svg", "image/svg+xml" },
        { "<?xml version=\"1.0\"?><feed/>", "feed.xml", "text/xml" },
        // Extension table, including its two catch-alls.
        { "a,b\n", "table.csv", "text/csv" },
        { "{}", "data.json", "application/json" },
        { "{}", "data.jsonld", "application/ld+json" },
        { "x", "icon.ico", "image/vnd.microsoft.icon" },
        { "x", "notes.txt", "text/plain" },
        { "x", "styles.less", "text/css" },
        { "x", "weird.xyz", "text/html" },
        { "x", "no-extension", "application/octet-stream" },
        { "", "", "application/octet-stream" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(choose_content_type(c.body, c.path), c.want);
    }
}

TEST(ContentType, ShortAndTruncatedInputsDoNotMatchLongerSignatures)
{
    EXPECT_EQ(sniff_content_type(""), "");
    // Three of the PNG signature's eight bytes, then a RIFF header without the WEBP mark that
    // follows its size: a mere prefix must give no match.
    EXPECT_EQ(sniff_content_type("\x89PN"), "");
    EXPECT_EQ(sniff_content_type("RIFF"), "");
    EXPECT_EQ(sniff_content_type("plain words"), "");
}
