#include "startup/sandbox_gtk.h"

#include "startup/web_sandbox.h"
#include "support/gobject_ptr_glib.h"
#include "support/run_on_main_glib.h"

#include <gio/gio.h>

#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zelvani::startup {

namespace {

struct TrialRun {
    GSubprocess* process = nullptr;
    pid_t group = 0;
    support::GObjectPtr<GCancellable> cancellable;
    bool done = false;
    bool timed_out = false;
    GBytes* error_output = nullptr; // filled in by the wait
    TrialRun() = default;
    TrialRun(const TrialRun&) = delete;
    TrialRun& operator=(const TrialRun&) = delete;
    ~TrialRun() { g_clear_pointer(&error_output, g_bytes_unref); }
};

void on_trial_finished(GObject* source, GAsyncResult* result, gpointer data)
{
    auto& run = *static_cast<TrialRun*>(data);
    g_subprocess_communicate_finish(G_SUBPROCESS(source), result, nullptr, &run.error_output, nullptr);
    run.done = true;
}

// Kills the launcher's whole process group, not only the launcher: whatever
// it started would outlive it, and any of them holding its standard error
// open would keep the wait going past the deadline. The wait is cancelled
// too, so nothing the group left behind can hold start-up.
gboolean on_trial_timeout(gpointer data)
{
    auto& run = *static_cast<TrialRun*>(data);
    run.timed_out = true;
    // While the launcher is not yet reaped its pid, and so its group id,
    // cannot name anyone else's. Once it has been, whatever it left behind
    // can no longer be found safely; the cancelled wait still ends.
    if (run.group > 0 && g_subprocess_get_identifier(run.process))
        kill(-run.group, SIGKILL);
    else
        g_subprocess_force_exit(run.process);
    g_cancellable_cancel(run.cancellable.get());
    return G_SOURCE_REMOVE;
}

// Runs in the child between fork and exec: async-signal-safe calls only.
void start_own_group(gpointer)
{
    setpgid(0, 0);
}

std::string text_of(GBytes* bytes)
{
    if (!bytes)
        return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    return std::string(data, size);
}

} // namespace

// The launcher's process, or why there is none.
struct SandboxTrial::Started {
    support::GObjectPtr<GSubprocess> process;
    pid_t group = 0;
    std::chrono::milliseconds deadline {};
    SandboxProbe refusal;
};

// Starts the launcher once, as the engine would. Nothing waits for it here:
// its answer is read in decide().
SandboxTrial::SandboxTrial(SandboxTrialSettings settings) : m_started(std::make_unique<Started>())
{
    m_started->deadline = settings.deadline;
    if (!g_file_test(settings.launcher.c_str(), G_FILE_TEST_IS_EXECUTABLE)) {
        m_started->refusal = { SandboxProbe::Outcome::launcher_missing, 0, {} };
        return;
    }
    if (!g_file_test(settings.bus_proxy.c_str(), G_FILE_TEST_IS_EXECUTABLE)) {
        m_started->refusal = { SandboxProbe::Outcome::bus_proxy_missing, 0, {} };
        return;
    }

    std::vector<const char*> argv;
    for (const auto& argument : settings.command)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);

    auto launcher = support::GObjectPtr<GSubprocessLauncher>::adopt(g_subprocess_launcher_new(
        GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_PIPE)));
    // Its own process group, so that the deadline can end everything it started.
    g_subprocess_launcher_set_child_setup(launcher.get(), start_own_group, nullptr, nullptr);
    GError* error = nullptr;
    m_started->process = support::GObjectPtr<GSubprocess>::adopt(
        g_subprocess_launcher_spawnv(launcher.get(), argv.data(), &error));
    if (m_started->process) {
        // GLib tells the pid only until it has reaped the process, which a
        // launcher that ends at once may already be.
        if (const char* pid = g_subprocess_get_identifier(m_started->process.get()))
            m_started->group = static_cast<pid_t>(g_ascii_strtoll(pid, nullptr, 10));
    } else {
        m_started->refusal = { SandboxProbe::Outcome::not_started, 0, error ? error->message : "" };
    }
    g_clear_error(&error);
}

SandboxTrial::SandboxTrial(SandboxTrial&&) noexcept = default;

// A launcher still running when the shell gives up on start-up is left to
// end by itself: it runs nothing but `true`, and dies with its parent.
SandboxTrial::~SandboxTrial() = default;

namespace {

// Waits for the launcher on a private main context, so that nothing else of
// the shell runs meanwhile and the deadline holds. The deadline counts from
// the start of the wait: only the wait holds start-up up.
SandboxProbe collect(GSubprocess* process, pid_t group, std::chrono::milliseconds deadline_after)
{
    TrialRun run;
    run.process = process;
    run.group = group;
    run.cancellable = support::GObjectPtr<GCancellable>::adopt(g_cancellable_new());
    g_autoptr(GMainContext) context = g_main_context_new();
    g_main_context_push_thread_default(context);
    g_subprocess_communicate_async(run.process, nullptr, run.cancellable.get(), on_trial_finished, &run);
    g_autoptr(GSource) deadline = g_timeout_source_new(static_cast<guint>(deadline_after.count()));
    g_source_set_callback(deadline, on_trial_timeout, &run, nullptr);
    g_source_attach(deadline, context);
    while (!run.done)
        g_main_context_iteration(context, TRUE);
    g_source_destroy(deadline);
    g_main_context_pop_thread_default(context);

    SandboxProbe probe;
    probe.message = text_of(run.error_output);
    if (run.timed_out) {
        probe.outcome = SandboxProbe::Outcome::timed_out;
    } else if (g_subprocess_get_if_exited(run.process)) {
        probe.status = g_subprocess_get_exit_status(run.process);
        probe.outcome = probe.status == 0 ? SandboxProbe::Outcome::succeeded : SandboxProbe::Outcome::failed;
    } else {
        probe.outcome = SandboxProbe::Outcome::killed;
        probe.status = g_subprocess_get_term_sig(run.process);
    }
    return probe;
}

} // namespace

SandboxProbe SandboxTrial::result()
{
    support::assert_main_thread();
    if (!m_started->process)
        return m_started->refusal;
    return collect(m_started->process.get(), m_started->group, m_started->deadline);
}

void SandboxTrial::decide(WebKitWebContext* context)
{
    support::assert_main_thread();
    const auto decision = decide_sandbox(result());
    if (decision.enable)
        webkit_web_context_set_sandbox_enabled(context, TRUE);
    else
        std::fprintf(stderr, "%s\n", decision.notice.c_str());
}

} // namespace zelvani::startup
