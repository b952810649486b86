#include "download/file_name.h"

#include "support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace zelvani::download;
using namespace std::string_literals;

TEST(SafeFileName, Table)
{
    struct Case {
        std::string suggested;
        std::string want;
    };
    const Case cases[] = {
        { "uitslagen.csv", "uitslagen.csv" },
        { "Wedstrijden 2024–2025.ics", "Wedstrijden 2024–2025.ics" },
        // Only the last component: nothing can name another folder.
        { "../../.profile", "profile" },
        { "exports/2024/uitslagen.csv", "uitslagen.csv" },
        { "..\\..\\boot.ini", "boot.ini" },
        { "/etc/passwd", "passwd" },
        { "map/", "download" },
        // A percent-encoded separator the engine left encoded is no separator.
        { "..%2F..%2F.bashrc", "%2F..%2F.bashrc" },
        // No hidden files, no "." or "..", never empty.
        { ".bashrc", "bashrc" },
        { "...", "download" },
        { "..", "download" },
        { ".", "download" },
        { "", "download" },
        { "   ", "download" },
        { " . notes.txt  ", "notes.txt" },
        // Control characters, a NUL and broken UTF-8 become "_".
        { "a\0b.txt"s, "a_b.txt" },
        { "regel\neen\ttwee\x7f.txt", "regel_een_twee_.txt" },
        { "\xc2\x85next.txt", "_next.txt" },
        { "caf\xe9.txt", "caf_.txt" },
        { "echt\xef\xbf\xbd.txt", "echt\xef\xbf\xbd.txt" },
        { "\n", "_" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suggested);
        EXPECT_EQ(safe_file_name(c.suggested), c.want);
    }
}

TEST(SafeFileName, CutsLongNamesAtACharacterKeepingTheExtension)
{
    const std::string long_stem(300, 'x');
    EXPECT_EQ(safe_file_name(long_stem + ".csv"), std::string(max_name_bytes - 4, 'x') + ".csv");
    EXPECT_EQ(safe_file_name(long_stem), std::string(max_name_bytes, 'x'));

    // Two-byte characters: never half of one.
    std::string accents;
    for (int i = 0; i < 150; ++i)
        accents += "é";
    const std::string cut = safe_file_name(accents + ".pdf");
    EXPECT_LE(cut.size(), max_name_bytes);
    EXPECT_TRUE(zelvani::support::is_valid_utf8(cut));
    EXPECT_TRUE(cut.ends_with("é.pdf"));

    // An "extension" too long to be one is cut with the rest.
    const std::string odd = safe_file_name("a." + long_stem);
    EXPECT_EQ(odd.size(), max_name_bytes);
}

TEST(NumberedName, Table)
{
    struct Case {
        std::string_view name;
        unsigned number;
        std::string_view want;
    };
    const Case cases[] = {
        { "uitslagen.csv", 0, "uitslagen.csv" },       { "uitslagen.csv", 1, "uitslagen (1).csv" },
        { "uitslagen.csv", 12, "uitslagen (12).csv" }, { "README", 2, "README (2)" },
        { "archief.tar.gz", 1, "archief.tar (1).gz" }, { "download", 3, "download (3)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(numbered_name(c.name, c.number), c.want);
    }
}

TEST(TemporaryName, IsHiddenAndNamesTheDownload)
{
    EXPECT_EQ(temporary_name("uitslagen.csv", "0a1b2c3d"), ".uitslagen.csv.0a1b2c3d.part");
    // The longest safe name still fits a file system's 255 bytes.
    EXPECT_LE(temporary_name(std::string(max_name_bytes, 'x'), "0a1b2c3d").size(), 255U);
}
