#include "connect/program_trust.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelvani::connect {
namespace {

constexpr std::uint32_t user = 1000;
constexpr std::uint32_t other = 65534;

PathEntry folder(std::string path, std::uint32_t owner, std::uint32_t permissions)
{
    return { std::move(path), owner, S_IFDIR | permissions };
}

PathEntry file(std::string path, std::uint32_t owner, std::uint32_t permissions)
{
    return { std::move(path), owner, S_IFREG | permissions };
}

PathEntry link(std::string path, std::uint32_t owner)
{
    return { std::move(path), owner, S_IFLNK | 0777 };
}

TEST(ProgramTrust, EveryEntryFromTheRootDown)
{
    struct Case {
        const char* name;
        std::vector<PathEntry> chain;
        std::uint32_t user;
        std::string error; // empty: trusted
    };
    const PathEntry root = folder("/", 0, 0755);
    const PathEntry tmp = folder("/tmp", 0, 01777);
    const Case cases[] = {
        { "installed",
          { root, folder("/usr", 0, 0755), folder("/usr/libexec", 0, 0755), folder("/usr/libexec/zelvani", 0, 0755),
            file("/usr/libexec/zelvani/check", 0, 0755) },
          user,
          "" },
        { "the user's own build tree",
          { root, folder("/home", 0, 0755), folder("/home/u", user, 0700), file("/home/u/check", user, 0700) },
          user,
          "" },
        { "a sticky folder holding the user's entry",
          { root, tmp, folder("/tmp/b", user, 0755), file("/tmp/b/check", user, 0755) },
          user,
          "" },
        { "a sticky folder holding root's entry",
          { root, tmp, folder("/tmp/b", 0, 0755), file("/tmp/b/check", 0, 0755) },
          user,
          "" },
        { "a sticky folder holding another user's entry",
          { root, tmp, folder("/tmp/b", other, 0755), file("/tmp/b/check", user, 0755) },
          user,
          "/tmp/b belongs to user 65534, neither root nor this user" },
        { "a sticky folder holding another user's program",
          { root, tmp, file("/tmp/check", other, 0755) },
          user,
          "/tmp/check belongs to user 65534" },
        { "a folder anyone can write",
          { root, folder("/tmp", 0, 0777), folder("/tmp/b", user, 0755), file("/tmp/b/check", user, 0755) },
          user,
          "/tmp is a folder other users can write (mode 0777)" },
        { "the user's folder made writable for all",
          { root, tmp, folder("/tmp/b", user, 0777), file("/tmp/b/check", user, 0755) },
          user,
          "/tmp/b is a folder other users can write (mode 0777)" },
        { "a folder its group can write",
          { root, folder("/opt", 0, 0775), file("/opt/check", 0, 0755) },
          user,
          "/opt is a folder other users can write (mode 0775)" },
        { "another user's folder, closed to others",
          { root, folder("/srv", other, 0755), file("/srv/check", user, 0755) },
          user,
          "/srv belongs to user 65534" },
        { "another user's program",
          { root, folder("/opt", 0, 0755), file("/opt/check", other, 0755) },
          user,
          "/opt/check belongs to user 65534" },
        { "a program its group can change",
          { root, folder("/opt", 0, 0755), file("/opt/check", user, 0775) },
          user,
          "/opt/check can be changed by other users (mode 0775)" },
        { "a program anyone can change, sticky or not",
          { root, folder("/opt", 0, 0755), file("/opt/check", user, 01777) },
          user,
          "/opt/check can be changed by other users (mode 1777)" },
        { "a root that others can write",
          { folder("/", 0, 0777), file("/check", 0, 0755) },
          user,
          "/ is a folder other users can write" },
        { "root's link in a trusted folder", { root, folder("/opt", 0, 0755), link("/opt/check", 0) }, user, "" },
        { "another user's link", { root, tmp, link("/tmp/check", other) }, user, "/tmp/check belongs to user 65534" },
        { "a folder at the end", { root, folder("/opt", 0, 0755) }, user, "/opt is not a regular file" },
        { "a file on the way",
          { root, file("/opt", 0, 0755), file("/opt/check", 0, 0755) },
          user,
          "/opt is not a folder" },
        { "the user's entry, judged for root", { root, file("/check", user, 0755) }, 0, "/check belongs to user 1000" },
        { "no path at all", {}, user, "the program has no path" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto judged = judge_program_path(c.chain, c.user);
        if (c.error.empty()) {
            EXPECT_TRUE(judged) << judged.error();
        } else {
            ASSERT_FALSE(judged);
            EXPECT_NE(judged.error().find(c.error), std::string::npos) << judged.error();
        }
    }
}

} // namespace
} // namespace zelvani::connect
