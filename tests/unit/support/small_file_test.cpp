/*
 * Checks which files read_small_file hands back and which SmallFileProblem it reports for the
 * others. The tests share one limit and put their files in m_root, mostly through write(), which
 * returns the path to pass on. They go from size to kind of file to owner.
 */
#include "support/small_file.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelvani::support;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t limit = 64 * 1024;

class SmallFile : public fixtures::TemporaryFolder {
protected:
    fs::path write(const char* name, const std::string& contents)
    {
        const fs::path path = m_root / name;
        // The unnamed stream closes at the end of the statement, so the contents are written out
        // before the path is returned. Opening truncates, which lets a test reuse a name.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }
};

TEST_F(SmallFile, ReadsARegularFileUpToTheLimit)
{
    // The limit is inclusive: 0, 7 and 65536 bytes are read, and 65537 are refused below. An empty
    // file is a success with an empty string, not an error.
    for (const std::string& contents : { std::string(), std::string("a line\n"), std::string(limit, 'x') }) {
        const auto read = read_small_file(write("answers", contents).string(), limit);
        ASSERT_TRUE(read) << read.error().reason;
        EXPECT_EQ(*read, contents);
    }
    const auto over = read_small_file(write("answers", std::string(limit + 1, 'x')).string(), limit);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().problem, SmallFileProblem::TooLarge);
}

TEST_F(SmallFile, AHugeSparseFileIsTooLargeWithoutBeingRead)
{
    const fs::path path = m_root / "answers";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // Sets the length to 2 GiB without writing any data. The shift is done in off_t because 2 <<
    // 30 does not fit a 32-bit int.
    ASSERT_EQ(::ftruncate(fd, off_t { 2 } << 30), 0);
    ::close(fd);
    const auto started = std::chrono::steady_clock::now();
    const auto read = read_small_file(path.string(), limit);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().problem, SmallFileProblem::TooLarge);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST_F(SmallFile, AnythingButARegularFileIsNotRead)
{
    // A pipe with no writer: opening it to read would wait for one forever.
    const fs::path pipe = m_root / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A file that is fine by itself, so "to-regular" can be refused only for being a link.
    const fs::path regular = write("regular", "https://zelvani.example location allow\n");
    fs::create_symlink("/dev/zero", m_root / "to-zero");
    fs::create_symlink(regular, m_root / "to-regular");
    fs::create_symlink(pipe, m_root / "to-pipe");
    fs::create_directory(m_root / "folder");

    struct Case {
        const char* name;
        SmallFileProblem want;
    };
    const Case cases[] = {
        { "pipe", SmallFileProblem::NotRegular },       { "to-zero", SmallFileProblem::NotRegular },
        { "to-regular", SmallFileProblem::NotRegular }, { "to-pipe", SmallFileProblem::NotRegular },
        { "folder", SmallFileProblem::NotRegular },     { "missing", SmallFileProblem::Missing },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = read_small_file((m_root / c.name).string(), limit);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().problem, c.want) << read.error().reason;
        EXPECT_FALSE(read.error().reason.empty());
    }
    // A character device reached by its own name, not through a link.
    const auto device = read_small_file("/dev/zero", limit);
    ASSERT_FALSE(device);
    // Refusing links alone would be enough for "to-zero" but not for this one.
    EXPECT_EQ(device.error().problem, SmallFileProblem::NotRegular);
}

TEST_F(SmallFile, AFileOfAnotherUserIsNotOurs)
{
    const fs::path path = write("answers", "https://zelvani.example location allow\n");
    // Someone else's user id: whoever runs the test, as root or not.
    const uid_t other = ::geteuid() == 0 ? 65534 : 0;
    // Giving a file away usually takes privilege, so an ordinary user's run skips here. A group of
    // -1 leaves the group unchanged.
    if (::chown(path.c_str(), other, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "cannot give a file to another user here";
    const auto read = read_small_file(path.string(), limit);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().problem, SmallFileProblem::NotOurs);
}

} // namespace
