#include "check_helpers.h"
#include "connect/server_check_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace zelvani::connect {
namespace {

using namespace testing;
using namespace std::chrono_literals;

url::Url parse(const std::string& address)
{
    return *url::Url::parse(address);
}

// The real program carries the check's outcome across, success and failure alike.
TEST_F(ServerCheck, TheCheckProgramAnswersAsTheCheckItself)
{
    server->answer_config({ { "body", "{\"oidc\":{\"issuer\":\"https://login.example\"}}\n\x01" } });
    EXPECT_EQ(check_server_in_own_process(parse(config_address()), ZELVANI_SERVER_CHECK_BUILT),
              "{\"oidc\":{\"issuer\":\"https://login.example\"}}\n\x01");
    EXPECT_EQ(server->requests().size(), 1u);

    server->answer_config({ { "status", 404 } });
    const auto refused = check_server_in_own_process(parse(config_address()), ZELVANI_SERVER_CHECK_BUILT);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, CheckFailureKind::ErrorStatus) << refused.error().detail;
}

// Stand-ins for the check's program, each misbehaving in one way.
class ServerCheckStandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zelvani-check-standin-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string stand_in(const std::string& name, const std::string& script) const
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path) << "#!/bin/sh\n" << script;
        ::chmod(path.c_str(), 0700);
        return path;
    }

    static CheckResult run(const std::string& program, std::chrono::milliseconds limit = 10s)
    {
        return check_server_in_own_process(parse("http://127.0.0.1:9/api/config"), program, limit);
    }

    std::string folder;
};

TEST_F(ServerCheckStandIn, AProgramThatGivesNoProperAnswerIsNoAnswer)
{
    struct Case {
        std::string name;
        std::string script;
    };
    const Case cases[] = {
        { "silent", "exit 0\n" },
        { "garbled", "printf 'fine thanks'\n" },
        { "failing-after-answer", "printf 'ok\\n{}'; exit 3\n" },
        { "killed-after-answer", "printf 'ok\\n{}'; kill -9 $$\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CheckResult result = run(stand_in(c.name, c.script));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind, CheckFailureKind::NoAnswer) << result.error().detail;
    }
    const CheckResult missing = run(folder + "/not-there");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, CheckFailureKind::NoAnswer);
    EXPECT_NE(missing.error().detail.find("could not be started"), std::string::npos) << missing.error().detail;
}

// The address may carry a password: it goes in on standard input, never
// in the arguments, which every user of the machine can read.
TEST_F(ServerCheckStandIn, TheAddressComesOnStandardInputAndTheAnswerIsReadWhole)
{
    // Its arguments, its input, and a long body in many writes.
    const std::string program = stand_in("echoing",
                                         "printf 'ok\\n%s;' \"$#\"; cat; i=0\n"
                                         "while [ $i -lt 3000 ]; do printf '%0100d' 0; i=$((i+1)); done\n");
    const std::string address = "http://user:secret@127.0.0.1:9/a b;$(x)";
    const CheckResult result = check_server_in_own_process(parse(address), program);
    ASSERT_TRUE(result) << result.error().detail;
    const std::string href = "http://user:secret@127.0.0.1:9/a%20b;$(x)";
    EXPECT_EQ(result->substr(0, href.size() + 3), "0;" + href + "0");
    EXPECT_EQ(result->size(), 2 + href.size() + 300'000);
}

TEST_F(ServerCheckStandIn, AProgramThatKeepsNoDeadlineIsEndedAndLeavesNothing)
{
    const std::string pid_file = folder + "/pid";
    const std::string program = stand_in("hanging", "echo $$ > '" + pid_file + "'; exec sleep 60\n");
    const auto started = std::chrono::steady_clock::now();
    const CheckResult result = run(program, 300ms);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, CheckFailureKind::DeadlinePassed);
    std::ifstream pid_text(pid_file);
    pid_t pid = 0;
    ASSERT_TRUE(pid_text >> pid);
    EXPECT_NE(::kill(pid, 0), 0) << "the program was left running";
}

// The engine's sockets and the shell's files are none of its business.
TEST_F(ServerCheckStandIn, TheProgramGetsNoneOfTheShellsDescriptors)
{
    const int shared = ::open("/dev/null", O_RDONLY); // inheritable, as a library's careless descriptor would be
    ASSERT_GE(shared, 0);
    const int high = ::dup2(shared, 57);
    ASSERT_EQ(high, 57);
    const std::string program = stand_in("looking",
                                         "if [ -e /proc/$$/fd/57 ]; then printf 'ok\\nleaked'; "
                                         "else printf 'ok\\nclosed'; fi\n");
    EXPECT_EQ(run(program), "closed");
    ::close(high);
    ::close(shared);
}

} // namespace
} // namespace zelvani::connect
