/*
 * Picks the MIME type for a served file from its leading bytes and its name. choose_content_type
 * asks sniff_content_type first, which checks RIFF containers, then the signature table, then
 * markup, and returns an empty view when none fits. For a path ending in `.svg`, or when nothing
 * was recognised, the extension table decides, and it has an answer for every path. The results
 * are views of string literals, so they stay valid after body and path are gone.
 */
#include "content/content_type.h"

#include "support/ascii.h"

#include <array>

namespace zelvani::content {

namespace {

// One byte pattern: a body has type `type` when `magic` stands at byte `offset`. The patterns are
// sv literals because several contain NUL bytes, at which a plain literal converted to a view
// would be cut off.
struct Signature {
    std::size_t offset;
    std::string_view magic;
    std::string_view type;
};

using namespace std::string_view_literals;

// Magic numbers of common binary formats. Order matters where one signature
// is a prefix of another (the longer comes first).
constexpr std::array binary_signatures {
    Signature { 0, "\x89PNG\r\n\x1a\n"sv, "image/png" },
    Signature { 0, "\xff\xd8\xff"sv, "image/jpeg" },
    Signature { 0, "GIF87a"sv, "image/gif" },
    Signature { 0, "GIF89a"sv, "image/gif" },
    Signature { 0, "BM"sv, "image/bmp" },
    Signature { 0, "\x00\x00\x01\x00"sv, "image/x-icon" },
    Signature { 0, "II*\x00"sv, "image/tiff" },
    Signature { 0, "MM\x00*"sv, "image/tiff" },
    Signature { 4, "ftypavif"sv, "image/avif" },
    Signature { 4, "ftypheic"sv, "image/heic" },
    Signature { 0, "\x00\x00\x00\x0cjP  \r\n\x87\n"sv, "image/jp2" },
    Signature { 0, "8BPS"sv, "image/vnd.adobe.photoshop" },
    Signature { 0, "icns"sv, "image/x-icns" },
    Signature { 0, "%PDF-"sv, "application/pdf" },
    Signature { 0, "%!PS"sv, "application/postscript" },
    Signature { 0, "{\\rtf"sv, "application/rtf" },
    Signature { 0, "PK\x03\x04"sv, "application/zip" },
    Signature { 0, "PK\x05\x06"sv, "application/zip" },
    Signature { 0, "Rar!\x1a\x07"sv, "application/vnd.rar" },
    Signature { 0, "7z\xbc\xaf\x27\x1c"sv, "application/x-7z-compressed" },
    Signature { 0, "\x1f\x8b"sv, "application/gzip" },
    Signature { 0, "BZh"sv, "application/x-bzip2" },
    Signature { 0,
                "\xfd"
                "7zXZ\x00"sv,
                "application/x-xz" },
    Signature { 0, "\x28\xb5\x2f\xfd"sv, "application/zstd" },
    Signature { 257, "ustar"sv, "application/x-tar" },
    Signature { 0, "!<arch>\n"sv, "application/x-archive" },
    Signature { 0, "\xed\xab\xee\xdb"sv, "application/x-rpm" },
    Signature { 0, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"sv, "application/x-ole-storage" },
    Signature { 0, "SQLite format 3\x00"sv, "application/vnd.sqlite3" },
    Signature { 0,
                "\x7f"
                "ELF"sv,
                "application/x-executable" },
    Signature { 0, "MZ"sv, "application/vnd.microsoft.portable-executable" },
    Signature { 0, "\xca\xfe\xba\xbe"sv, "application/java-vm" },
    Signature { 0, "\xcf\xfa\xed\xfe"sv, "application/x-mach-binary" },
    Signature { 0,
                "\x00"
                "asm"sv,
                "application/wasm" },
    Signature { 0, "dex\n"sv, "application/vnd.android.dex" },
    Signature { 0, "wOFF"sv, "font/woff" },
    Signature { 0, "wOF2"sv, "font/woff2" },
    Signature { 0, "\x00\x01\x00\x00\x00"sv, "font/ttf" },
    Signature { 0, "OTTO"sv, "font/otf" },
    Signature { 0, "ttcf"sv, "font/collection" },
    Signature { 0, "ID3"sv, "audio/mpeg" },
    Signature { 0, "\xff\xfb"sv, "audio/mpeg" },
    Signature { 0, "fLaC"sv, "audio/flac" },
    Signature { 0, "MThd"sv, "audio/midi" },
    Signature { 0, "#!AMR"sv, "audio/amr" },
    Signature { 4, "ftypM4A"sv, "audio/mp4" },
    Signature { 4, "ftypqt"sv, "video/quicktime" },
    Signature { 4, "ftyp"sv, "video/mp4" },
    Signature { 0, "\x1a\x45\xdf\xa3"sv, "video/webm" },
    Signature { 0, "FLV\x01"sv, "video/x-flv" },
    Signature { 0, "\x00\x00\x01\xba"sv, "video/mpeg" },
    Signature { 0, "\x00\x00\x01\xb3"sv, "video/mpeg" },
    Signature { 0, "OggS"sv, "audio/ogg" },
};

// RIFF containers name their payload at byte 8.
constexpr std::array riff_kinds {
    Signature { 8, "WEBP"sv, "image/webp" },
    Signature { 8, "WAVE"sv, "audio/wav" },
    Signature { 8, "AVI "sv, "video/x-msvideo" },
};

// The size check comes first because substr throws when the offset lies past the end. The tar
// signature, 5 bytes at offset 257, thus needs a body of at least 262 bytes.
bool matches(std::string_view body, const Signature& signature)
{
    return body.size() >= signature.offset + signature.magic.size()
        && body.substr(signature.offset, signature.magic.size()) == signature.magic;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && support::equals_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

// Markup is told by its first tag, after an optional byte order mark and white space.
std::string_view sniff_markup(std::string_view body)
{
    // The mark counts only at the very start, so it has to go before the white space is skipped.
    if (body.starts_with("\xef\xbb\xbf"))
        body.remove_prefix(3);
    while (!body.empty()
           && (body.front() == ' ' || body.front() == '\t' || body.front() == '\n' || body.front() == '\r'
               || body.front() == '\f'))
        body.remove_prefix(1);
    // The tags are listed without a closing bracket so that ones with attributes match too, such
    // as an html tag with a lang attribute.
    for (std::string_view tag :
         { "<!doctype html"sv, "<html"sv, "<head"sv, "<body"sv, "<script"sv, "<iframe"sv, "<!--"sv }) {
        if (starts_with_ignoring_case(body, tag))
            return "text/html";
    }
    // Unlike the HTML tags, the XML declaration is matched in lower case only.
    if (body.starts_with("<?xml"))
        return "text/xml";
    return {};
}

} // namespace

std::string_view sniff_content_type(std::string_view body)
{
    // Bytes 4 to 7 of a RIFF file hold its size, which is why the kind is compared at byte 8. An
    // unlisted kind doesn't end the search; it goes on to the general table.
    if (matches(body, Signature { 0, "RIFF"sv, {} })) {
        for (const auto& kind : riff_kinds) {
            if (matches(body, kind))
                return kind.type;
        }
    }
    // The first match wins: `ftypavif` at byte 4 must be tried before the bare `ftyp`, or an AVIF
    // image would be reported as video/mp4.
    for (const auto& signature : binary_signatures) {
        if (matches(body, signature))
            return signature.type;
    }
    return sniff_markup(body);
}

std::string_view content_type_for_extension(std::string_view path)
{
    // The last dot counts, so `app.min.js` gives `js`.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return "application/octet-stream";
    const std::string_view extension = path.substr(dot + 1);
    struct Entry {
        std::string_view extension;
        std::string_view type;
    };
    static constexpr Entry table[] = {
        { "bin", "application/octet-stream" },
        { "css", "text/css" },
        { "less", "text/css" },
        { "sass", "text/css" },
        { "styl", "text/css" },
        { "csv", "text/csv" },
        { "html", "text/html" },
        { "ico", "image/vnd.microsoft.icon" },
        { "js", "text/javascript" },
        { "mjs", "text/javascript" },
        { "json", "application/json" },
        { "jsonld", "application/ld+json" },
        { "mp4", "video/mp4" },
        { "rtf", "application/rtf" },
        { "svg", "image/svg+xml" },
        { "txt", "text/plain" },
    };
    // Compared exactly, so `CSS` in capitals isn't found and ends up as text/html, as does the
    // empty extension of a name ending in a dot.
    for (const auto& entry : table) {
        if (entry.extension == extension)
            return entry.type;
    }
    return "text/html";
}

std::string_view choose_content_type(std::string_view body, std::string_view path)
{
    // An SVG that opens with an XML declaration would be sniffed as text/xml, so for `.svg` the
    // table alone decides and gives image/svg+xml.
    if (!path.ends_with(".svg")) {
        const std::string_view sniffed = sniff_content_type(body);
        if (!sniffed.empty() && sniffed != "text/plain")
            return sniffed;
    }
    // Reached by text without a signature, such as style sheets and scripts: `app.css` becomes
    // text/css here.
    return content_type_for_extension(path);
}

} // namespace zelvani::content
