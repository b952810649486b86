/*
 * Checks that replace_file_atomically gives a file wholly new contents and, when it fails, leaves
 * what was there alone. The tests work in the fresh m_root that TemporaryFolder makes for each of
 * them, and look at results through read(). Counting the folder's entries shows whether a
 * temporary file was left behind.
 */
#include "support/atomic_file.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace zelvani::support;
namespace fs = std::filesystem;

namespace {

class AtomicFile : public fixtures::TemporaryFolder {
protected:
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(AtomicFile, WritesANewFileAndReplacesAnOldOneLeavingNothingElse)
{
    const fs::path path = m_root / "permissions";
    ASSERT_TRUE(replace_file_atomically(path.string(), "first\n"));
    EXPECT_EQ(read(path), "first\n");
    ASSERT_TRUE(replace_file_atomically(path.string(), "second, longer\n"));
    EXPECT_EQ(read(path), "second, longer\n");
    // Going from 15 bytes to none would show any tail of the old contents.
    ASSERT_TRUE(replace_file_atomically(path.string(), ""));
    // read() also gives an empty string for a file it cannot open, so the stat below is what
    // proves the file exists.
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
    // Just "permissions" and "blocked": the iterator does not descend to "inside", so a third
    // entry would be a leftover temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root), fs::directory_iterator()), 2);

    const auto missing = replace_file_atomically((m_root / "no-such-folder" / "file").string(), "x");
    ASSERT_FALSE(missing);
}

TEST_F(AtomicFile, APlantedLinkIsReplacedAndWhereItPointsIsLeftAlone)
{
    const fs::path target = m_root / "elsewhere";
    std::ofstream(target) << "not ours\n";
    const fs::path path = m_root / "permissions";
    fs::create_symlink(target, path);
    ASSERT_TRUE(replace_file_atomically(path.string(), "ours\n"));
    // Asked of the name itself; read() follows links and could not tell a replaced link from one
    // written through.
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(read(path), "ours\n");
    EXPECT_EQ(read(target), "not ours\n");

    // A pipe in its place is replaced too, without waiting for a reader.
    const fs::path pipe = m_root / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_TRUE(replace_file_atomically(pipe.string(), "ours\n"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(pipe)));
}

} // namespace
