/*
 * Checks, on real files in a temporary folder, how a running copy claims its folder and leaves its
 * address there. claim_folder tells whether another holder has the folder and hands back what it
 * opened; the claim lasts as long as the returned object. The address functions work through an
 * open descriptor of the folder: one writes the record, one reads it back or gives nothing, one
 * removes it. Both halves are also tried with folders, links and pipes in the place of the plain
 * file.
 */
#include "startup/single_instance_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using namespace zelvani::startup;
namespace fs = std::filesystem;

namespace {

// Gives each test a root of its own with the claimed folder one level below. Link targets and
// missing folders can then lie beside that folder without counting as its contents.
class SingleInstanceFolder : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "zelvani-instance-XXXXXX").string();
        // mkdtemp writes the unique name over the X characters in place, so pattern holds the real
        // path only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        m_folder = m_root / "com.holtvenster.zelvani";
        fs::create_directory(m_folder);
    }
    // remove_all deletes a link itself and not what it points to, so links left by a test lead to
    // no deletion elsewhere.
    void TearDown() override { fs::remove_all(m_root); }

    // flock is held per open file, so a second open in this process meets
    // the first's lock as another process's.
    static bool can_lock(const fs::path& path)
    {
        // O_NONBLOCK keeps the open from waiting on a pipe, and LOCK_NB makes flock fail at once
        // when the lock is held. A lock gained here goes with fd, so the check leaves none behind.
        const OwnedFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        return fd && ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
    }

    // The temporary stream closes at the end of the statement, so the text is in the file when
    // write returns. A file already there is emptied first.
    static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

    fs::path m_root;
    fs::path m_folder;
};

const InstanceAddress some_address { "0123456789abcdef0123456789abcdef", ":1.42" };

TEST_F(SingleInstanceFolder, OneClaimAtATimeWhateverIsWhereTheLockFileGoes)
{
    const fs::path lock_path = m_folder / "instance.lock";
    const fs::path elsewhere = m_root / "elsewhere";
    const std::pair<const char*, std::function<void()>> cases[] = {
        { "nothing", [] {} },
        { "a plain file", [&] { write(lock_path, ""); } },
        { "a folder", [&] { fs::create_directory(lock_path); } },
        { "a dangling link", [&] { fs::create_symlink(m_root / "missing" / "instance.lock", lock_path); } },
        { "a link to a file elsewhere",
          [&] {
              write(elsewhere, "");
              fs::create_symlink(elsewhere, lock_path);
          } },
        { "a named pipe", [&] { ASSERT_EQ(::mkfifo(lock_path.c_str(), 0600), 0); } },
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        // Clears what the previous case left, since create_symlink and mkfifo fail on a name that
        // is taken.
        fs::remove_all(m_folder);
        fs::remove_all(elsewhere);
        fs::create_directory(m_folder);
        make();
        {
            // Lives until the end of this block, and the claim with it. A second claim inside the
            // block must be turned away, and one after the block must be granted.
            const FolderClaim first = claim_folder(m_folder.string());
            ASSERT_FALSE(first.held_by_another);
            EXPECT_TRUE(first.folder);
            EXPECT_TRUE(claim_folder(m_folder.string()).held_by_another) << "a second claim was granted";
            // A link is never followed: nothing is made or locked at its end.
            EXPECT_FALSE(fs::exists(m_root / "missing"));
            // True only for the link to a file elsewhere. Its lock must still be free, although
            // the claim is held.
            if (fs::exists(elsewhere)) {
                EXPECT_TRUE(can_lock(elsewhere));
            }
            // A plain file is still locked, for a copy of an earlier release.
            EXPECT_EQ(bool(first.lock_file), fs::is_regular_file(fs::symlink_status(lock_path)));
        }
        EXPECT_FALSE(claim_folder(m_folder.string()).held_by_another) << "the claim outlived its holder";
    }
}

TEST_F(SingleInstanceFolder, ALockFileHeldByAnEarlierReleaseKeepsTheFolderAndLeavesItUnlocked)
{
    const fs::path lock_path = m_folder / "instance.lock";
    write(lock_path, "");
    const OwnedFd earlier(::open(lock_path.c_str(), O_RDWR | O_CLOEXEC));
    // Only the file is locked here and the folder's own lock is free, so a claim that looked at
    // the folder alone would be granted beside this holder.
    ASSERT_EQ(::flock(earlier.get(), LOCK_EX | LOCK_NB), 0);

    const FolderClaim later = claim_folder(m_folder.string());
    EXPECT_TRUE(later.held_by_another);
    EXPECT_TRUE(later.folder) << "it reads the address through the folder";
    // Checked while later still exists. claim_folder itself must have given up the folder's lock,
    // as no destructor has run yet that could do it.
    EXPECT_TRUE(can_lock(m_folder)) << "the launch that ends keeps the folder's lock";
}

TEST_F(SingleInstanceFolder, AMissingFolderIsClaimedUnguarded)
{
    // A folder that cannot be opened does not count as held by another. The empty folder member is
    // how the caller can tell that nothing guards this claim.
    const FolderClaim claim = claim_folder((m_root / "missing").string());
    EXPECT_FALSE(claim.held_by_another);
    EXPECT_FALSE(claim.folder);
}

TEST_F(SingleInstanceFolder, TheAddressIsNotedWholeAndReadBack)
{
    const OwnedFd folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    EXPECT_EQ(read_instance_address(folder.get()), std::nullopt);
    // An unreadable record from before must not be in the way: the new one has to replace it
    // whole, not follow it.
    write(m_folder / "instance.address", "stale");
    ASSERT_TRUE(note_instance_address(folder.get(), some_address));
    EXPECT_EQ(read_instance_address(folder.get()), some_address);
    struct stat info {};
    ASSERT_EQ(::stat((m_folder / "instance.address").c_str(), &info), 0);
    // st_mode also holds the file type, so the mask keeps the permission bits alone. 0600 lets the
    // owner read and write and gives others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0600);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()), 1) << "no draft stays";

    forget_instance_address(folder.get());
    EXPECT_EQ(read_instance_address(folder.get()), std::nullopt);
    EXPECT_FALSE(fs::exists(m_folder / "instance.address"));
}

TEST_F(SingleInstanceFolder, AnAddressFileThatIsNotAPlainRecordIsNone)
{
    const fs::path path = m_folder / "instance.address";
    // A valid record outside the folder. Following the link to it would give some_address and fail
    // the case, so nullopt shows that the link was refused.
    const fs::path good = m_root / "good";
    write(good, format_instance_address(some_address));
    const OwnedFd folder(::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const std::pair<const char*, std::function<void()>> cases[] = {
        { "a link to a good record", [&] { fs::create_symlink(good, path); } },
        { "a folder", [&] { fs::create_directory(path); } },
        // Opening it for reading would wait for a writer without O_NONBLOCK.
        { "a named pipe", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); } },
        { "a good record and more",
          [&] { write(path, format_instance_address(some_address) + std::string(1000, ' ')); } },
        { "a well-known name", [&] { write(path, "0123456789abcdef0123456789abcdef com.holtvenster.zelvani\n"); } },
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        fs::remove_all(path);
        make();
        EXPECT_EQ(read_instance_address(folder.get()), std::nullopt);
    }

    fs::remove_all(path);
    write(path, format_instance_address(some_address));
    // The same record is accepted before the permissions change, so the nullopt in the loop below
    // comes from the added write bit and not from the text.
    ASSERT_EQ(read_instance_address(folder.get()), some_address);
    for (const fs::perms others_write : { fs::perms::group_write, fs::perms::others_write }) {
        // folder was opened before this change, so the reader has to look at the permissions on
        // each call and cannot rely on an earlier look.
        fs::permissions(m_folder, fs::perms::owner_all | others_write);
        EXPECT_EQ(read_instance_address(folder.get()), std::nullopt) << "a folder another user may write";
    }
    fs::permissions(m_folder, fs::perms::owner_all);
}

} // namespace
