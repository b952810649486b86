#include "download/download_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

using namespace zelvani::download;
namespace fs = std::filesystem;

namespace {

class DownloadFiles : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zelvani-downloads-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }

    static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> names(const fs::path& folder) const
    {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder))
            out.insert(entry.path().filename().string());
        return out;
    }

    fs::path m_root;
};

} // namespace

TEST_F(DownloadFiles, TheFolderIsTheDesktopsOrDownloadsInHome)
{
    EXPECT_EQ(download_folder("/home/anna/Bestanden", "/home/anna"), fs::path("/home/anna/Bestanden"));
    EXPECT_EQ(download_folder(std::nullopt, "/home/anna"), fs::path("/home/anna/Downloads"));
    EXPECT_EQ(download_folder("", "/home/anna"), fs::path("/home/anna/Downloads"));

    const auto missing = m_root / "nieuw" / "Downloads";
    ASSERT_TRUE(ensure_folder(missing));
    EXPECT_TRUE(fs::is_directory(missing));
    ASSERT_TRUE(ensure_folder(missing)); // already there: fine

    write(m_root / "bestand", "x");
    EXPECT_FALSE(ensure_folder(m_root / "bestand" / "Downloads"));
}

TEST_F(DownloadFiles, SameNameTwiceKeepsBothAndTheFirstUnchanged)
{
    for (const std::string body : { "eerste", "tweede", "derde" }) {
        auto temporary = create_temporary(m_root, "uitslagen.csv");
        ASSERT_TRUE(temporary) << temporary.error();
        EXPECT_EQ(temporary->parent_path(), m_root);
        write(*temporary, body);
        ASSERT_TRUE(place_finished(*temporary, "uitslagen.csv"));
    }
    EXPECT_EQ(names(m_root), (std::set<std::string> { "uitslagen.csv", "uitslagen (1).csv", "uitslagen (2).csv" }));
    EXPECT_EQ(read(m_root / "uitslagen.csv"), "eerste");
    EXPECT_EQ(read(m_root / "uitslagen (1).csv"), "tweede");
    EXPECT_EQ(read(m_root / "uitslagen (2).csv"), "derde");
}

TEST_F(DownloadFiles, ANameTakenWhileTheDownloadRanIsNotReplaced)
{
    // Two downloads of one name run side by side, and the user saves a file
    // of that name meanwhile: nothing is overwritten, in any order.
    auto first = create_temporary(m_root, "rooster.ics");
    auto second = create_temporary(m_root, "rooster.ics");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    write(*first, "1");
    write(*second, "2");
    write(m_root / "rooster.ics", "van de gebruiker");

    auto placed_second = place_finished(*second, "rooster.ics");
    auto placed_first = place_finished(*first, "rooster.ics");
    ASSERT_TRUE(placed_first && placed_second);
    EXPECT_EQ(placed_second->filename(), "rooster (1).ics");
    EXPECT_EQ(placed_first->filename(), "rooster (2).ics");
    EXPECT_EQ(read(m_root / "rooster.ics"), "van de gebruiker");
    EXPECT_EQ(read(*placed_first), "1");
    EXPECT_EQ(names(m_root).size(), 3U); // no temporary file left
}

TEST_F(DownloadFiles, AFailedDownloadLeavesNothing)
{
    auto temporary = create_temporary(m_root, "verslag.pdf");
    ASSERT_TRUE(temporary);
    write(*temporary, "half");
    discard(*temporary);
    EXPECT_TRUE(names(m_root).empty());
    discard(*temporary); // gone already: no harm

    // A folder that cannot take the file: the temporary file is never made.
    fs::permissions(m_root, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(m_root.c_str(), W_OK) != 0) { // root writes anyway
        EXPECT_FALSE(create_temporary(m_root, "verslag.pdf"));
    }
    fs::permissions(m_root, fs::perms::owner_all);
}
