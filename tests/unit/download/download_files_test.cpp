/*
 * Runs the life of a downloaded file against real folders: create_temporary makes a file in the
 * target folder, the test writes the bytes, and place_finished moves it to its final name, or
 * discard removes it. The final name is settled only when the file is placed, and a name in use
 * leads to a numbered one. Each test works in its own fresh folder, m_root. Failing file systems
 * are simulated by passing place_finished a NamingCalls in which chosen calls return an error
 * number.
 */
#include "download/download_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

using namespace zelvani::download;
namespace fs = std::filesystem;

namespace download_files_test {

class DownloadFiles : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the random part over the six X's in place, so it needs this writable
        // string, and m_root is taken from it afterwards. If it fails, gtest skips the test body,
        // so no test runs with an empty m_root.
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
    // Hidden files are listed too, so a temporary file left behind, whose name starts with a dot,
    // breaks the comparisons made with this set.
    std::set<std::string> names(const fs::path& folder) const
    {
        std::set<std::string> out;
        for (const auto& entry : fs::directory_iterator(folder))
            out.insert(entry.path().filename().string());
        return out;
    }

    fs::path m_root;
};

// A file system where the calls that take a name without replacing a file
// fail as given (0: the system's own call), and so may the last move.
NamingCalls failing(int rename_error, int link_error, int rename_over_error = 0)
{
    // Starts from the system's calls and replaces only those given a non-zero error, so
    // failing(EINVAL, 0) would still make hard links. A replaced call touches no file and just
    // returns its error number.
    NamingCalls calls = system_naming_calls();
    if (rename_error)
        calls.rename_without_replacing = [rename_error](const char*, const char*) { return rename_error; };
    if (link_error)
        calls.hard_link = [link_error](const char*, const char*) { return link_error; };
    if (rename_over_error)
        calls.rename_replacing = [rename_over_error](const char*, const char*) { return rename_over_error; };
    return calls;
}

} // namespace download_files_test

using download_files_test::DownloadFiles;
using download_files_test::failing;

TEST_F(DownloadFiles, TheFolderIsTheDesktopsOrDownloadsInHome)
{
    EXPECT_EQ(download_folder("/home/anna/Bestanden", "/home/anna"), fs::path("/home/anna/Bestanden"));
    EXPECT_EQ(download_folder(std::nullopt, "/home/anna"), fs::path("/home/anna/Downloads"));
    EXPECT_EQ(download_folder("", "/home/anna"), fs::path("/home/anna/Downloads"));

    const auto missing = m_root / "nieuw" / "Downloads";
    ASSERT_TRUE(ensure_folder(missing));
    EXPECT_TRUE(fs::is_directory(missing));
    ASSERT_TRUE(ensure_folder(missing)); // already there: fine

    // A path below a regular file cannot become a folder, whoever runs the test, root included.
    write(m_root / "bestand", "x");
    EXPECT_FALSE(ensure_folder(m_root / "bestand" / "Downloads"));
}

TEST_F(DownloadFiles, SameNameTwiceKeepsBothAndTheFirstUnchanged)
{
    for (const std::string body : { "eerste", "tweede", "derde" }) {
        auto temporary = create_temporary(m_root, "uitslagen.csv");
        ASSERT_TRUE(temporary) << temporary.error();
        // The temporary file must be in the target folder itself: a rename works only within one
        // file system.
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

    // Placed in reverse order of creation: the user's file holds the plain name, so the second
    // download gets (1) and the first (2).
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

TEST_F(DownloadFiles, WithoutNoReplaceRenameOrHardLinksTheFileStillTakesAFreeName)
{
    // Some FUSE and shared-folder mounts support neither, each answering as
    // its kernel driver does.
    struct Case {
        int rename_error;
        int link_error;
    };
    const Case cases[] = { { EINVAL, EPERM }, { ENOSYS, EOPNOTSUPP }, { EOPNOTSUPP, ENOSYS }, { EPERM, EINVAL } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rename_error) + " " + std::to_string(c.link_error));
        // The rename errors differ in each case, so they serve as unique folder names.
        const auto folder = m_root / std::to_string(c.rename_error);
        fs::create_directory(folder);
        write(folder / "rooster.ics", "van de gebruiker");
        for (const std::string body : { "1", "2" }) {
            auto temporary = create_temporary(folder, "rooster.ics");
            ASSERT_TRUE(temporary);
            write(*temporary, body);
            // Both calls that refuse to replace a file report an error, while rename_replacing is
            // still the system's own. The user's file must survive even so, with the bodies 1 and
            // 2 going to (1) and (2).
            auto placed = place_finished(*temporary, "rooster.ics", failing(c.rename_error, c.link_error));
            ASSERT_TRUE(placed) << placed.error();
            EXPECT_EQ(read(*placed), body);
        }
        EXPECT_EQ(names(folder), (std::set<std::string> { "rooster.ics", "rooster (1).ics", "rooster (2).ics" }));
        EXPECT_EQ(read(folder / "rooster.ics"), "van de gebruiker");
        EXPECT_EQ(read(folder / "rooster (1).ics"), "1");
        EXPECT_EQ(read(folder / "rooster (2).ics"), "2");
    }
}

TEST_F(DownloadFiles, AFinishedFileThatCannotTakeItsNameKeepsItsBytes)
{
    struct Case {
        const char* what;
        NamingCalls calls;
    };
    // All three calls fail in every row, so no route can succeed. EINVAL, EPERM and EOPNOTSUPP
    // stand for an unsupported call, as in the test above, EACCES and EIO for a refusal of another
    // kind.
    const Case cases[] = {
        { "neither call supported, and the move over the new name fails", failing(EOPNOTSUPP, EPERM, EIO) },
        { "the move refused for a reason of its own", failing(EACCES, EACCES, EACCES) },
        { "no rename without replacing, and the link refused for a reason of its own", failing(EINVAL, EIO, EIO) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row's index, 0 to 2, names its folder. The subtraction works only because c is a
        // reference into the array, not a copy.
        const auto folder = m_root / std::to_string(&c - cases);
        fs::create_directory(folder);
        write(folder / "rooster.ics", "van de gebruiker");
        auto temporary = create_temporary(folder, "rooster.ics");
        ASSERT_TRUE(temporary);
        write(*temporary, "compleet");
        // A failed placing may not leave an empty rooster (1).ics behind either; the exact set of
        // names below would show it.
        EXPECT_FALSE(place_finished(*temporary, "rooster.ics", c.calls));
        // The download is still there, whole, and nothing else came or went.
        EXPECT_EQ(names(folder), (std::set<std::string> { "rooster.ics", temporary->filename().string() }));
        EXPECT_EQ(read(*temporary), "compleet");
        EXPECT_EQ(read(folder / "rooster.ics"), "van de gebruiker");
    }
}
