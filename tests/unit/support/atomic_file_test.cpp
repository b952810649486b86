/*
 * Tests replacing a file's whole contents in one step, each test in its own temporary folder that
 * is made before it and removed after. The helper reads a file back to compare contents, and
 * counting the folder's entries shows whether a temporary file was left behind. Failures are
 * forced with a folder standing at the target name and with a parent folder that does not exist.
 */
#include "support/atomic_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace zelvani::support;
namespace fs = std::filesystem;

namespace {

class AtomicFile : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the six X characters, so it needs a writable string,
        // which then holds the folder's real path.
        std::string pattern = (fs::temp_directory_path() / "zelvani-atomic-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }

    static std::string read(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path m_root;
};

TEST_F(AtomicFile, WritesANewFileAndReplacesAnOldOneLeavingNothingElse)
{
    const fs::path path = m_root / "permissions";
    ASSERT_TRUE(replace_file_atomically(path.string(), "first\n"));
    EXPECT_EQ(read(path), "first\n");
    ASSERT_TRUE(replace_file_atomically(path.string(), "second, longer\n"));
    EXPECT_EQ(read(path), "second, longer\n");
    ASSERT_TRUE(replace_file_atomically(path.string(), ""));
    EXPECT_EQ(read(path), "");

    // Only the user may read it, and no temporary file stays behind.
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root), fs::directory_iterator()), 1);
}

TEST_F(AtomicFile, AFailureLeavesTheOldFileAsItWas)
{
    const fs::path path = m_root / "permissions";
    ASSERT_TRUE(replace_file_atomically(path.string(), "kept\n"));
    // A folder in the way of the name: the rename fails after the write.
    const fs::path blocked = m_root / "blocked";
    fs::create_directories(blocked / "inside");
    const auto failed = replace_file_atomically(blocked.string(), "lost\n");
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("rename"), std::string::npos) << failed.error();
    EXPECT_EQ(read(path), "kept\n");
    // The two entries are the kept file and the blocking folder; a leftover from the failed write
    // would make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root), fs::directory_iterator()), 2);

    const auto missing = replace_file_atomically((m_root / "no-such-folder" / "file").string(), "x");
    ASSERT_FALSE(missing);
}

} // namespace
