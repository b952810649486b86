// The sandbox trial run with stand-ins for the engine's launcher: the shell
// (/bin/sh) plays a launcher that answers or one that hangs.

#include "startup/sandbox_gtk.h"
#include "support/run_on_main_glib.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace zelvani::startup {
namespace {

using namespace std::chrono_literals;

// Far beyond any trial run here, so an answer or a deadline that holds is
// never mistaken for one that passed on a loaded machine.
constexpr auto generous = 60s;
// How long a hung stand-in would hang by itself: longer than `generous`, so
// a trial that waits for it fails the test instead of passing late.
constexpr const char* hang_seconds = "120";

// Whether `pid` is dead: gone, or a zombie waiting for its parent.
bool dead(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const auto end_of_name = line.rfind(')');
    return end_of_name != std::string::npos && line.size() > end_of_name + 2 && line[end_of_name + 2] == 'Z';
}

template <typename Condition>
bool wait_until(Condition done, std::chrono::seconds deadline = generous)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// A temporary directory for the stand-in to report its process ids in. The
// processes it names are ours: any still alive at the end (only when the
// trial failed to kill them) are killed here, by pid.
class StandIn {
public:
    StandIn()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zelvani-sandbox-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_directory = pattern;
    }
    ~StandIn()
    {
        for (const pid_t pid : m_pids) {
            if (!dead(pid))
                kill(pid, SIGKILL);
        }
        if (!m_directory.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_directory, ignored);
        }
    }
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    // The file the script writes its process ids to, in one step (written
    // aside and renamed), once they are all running.
    std::string pid_file() const { return (m_directory / "pids").string(); }

    // Waits for the script to name its processes.
    const std::vector<pid_t>& pids()
    {
        wait_until([&] { return std::filesystem::exists(pid_file()); });
        std::ifstream in(pid_file());
        pid_t pid = 0;
        while (in >> pid)
            m_pids.push_back(pid);
        return m_pids;
    }

private:
    std::filesystem::path m_directory;
    std::vector<pid_t> m_pids;
};

SandboxTrialSettings stand_in(std::string script, std::chrono::milliseconds deadline)
{
    return SandboxTrialSettings {
        .launcher = "/bin/sh",
        .bus_proxy = "/bin/sh",
        .command = { "/bin/sh", "-c", std::move(script) },
        .deadline = deadline,
    };
}

class SandboxTrialTest : public ::testing::Test {
protected:
    void SetUp() override { support::mark_main_thread(); }
};

// The control: a launcher that answers in time counts as a sandbox built, so
// the hung cases below ending unsandboxed is the deadline's doing.
TEST_F(SandboxTrialTest, AnAnswerInTimeTurnsTheSandboxOn)
{
    SandboxTrial trial(stand_in("exit 0", std::chrono::duration_cast<std::chrono::milliseconds>(generous)));
    const auto probe = trial.result();
    EXPECT_EQ(probe.outcome, SandboxProbe::Outcome::succeeded) << probe.message;
    EXPECT_TRUE(decide_sandbox(probe).enable);
}

// A launcher that hangs holds start-up no longer than the deadline; it is
// killed with everything it started, and web content runs unsandboxed.
TEST_F(SandboxTrialTest, AHungLauncherIsKilledAtTheDeadline)
{
    struct Case {
        const char* name;
        std::string script; // writes its process ids to the file $1, then hangs
    };
    const std::string hang = std::string("sleep ") + hang_seconds;
    const Case cases[] = {
        { "hangs itself", "echo $$ > \"$1.part\" && mv \"$1.part\" \"$1\" && exec " + hang },
        // The child holds the launcher's standard error open, which alone
        // would keep a wait for its output going.
        { "hangs in a child", hang + " & echo $$ $! > \"$1.part\" && mv \"$1.part\" \"$1\"; wait" },
    };
    constexpr auto deadline = 200ms;
    const std::string fallback = decide_sandbox({ SandboxProbe::Outcome::timed_out, 0, {} }).notice;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StandIn stand_in_run;
        auto settings = stand_in(c.script, deadline);
        settings.command.insert(settings.command.end(), { "stand-in", stand_in_run.pid_file() });
        SandboxTrial trial(std::move(settings));
        // The deadline counts from the start of the wait: the stand-in is
        // known to be running, and hung, before it starts.
        const auto pids = stand_in_run.pids();
        ASSERT_FALSE(pids.empty()) << "the stand-in never ran";

        const auto start = std::chrono::steady_clock::now();
        const auto probe = trial.result();
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_GE(waited, deadline);
        EXPECT_LT(waited, generous) << "the trial waited for the hung launcher";
        EXPECT_EQ(probe.outcome, SandboxProbe::Outcome::timed_out);
        const auto decision = decide_sandbox(probe);
        EXPECT_FALSE(decision.enable);
        EXPECT_EQ(decision.notice, fallback);
        for (const pid_t pid : pids)
            EXPECT_TRUE(wait_until([&] { return dead(pid); })) << "process " << pid << " was left behind";
    }
}

} // namespace
} // namespace zelvani::startup
