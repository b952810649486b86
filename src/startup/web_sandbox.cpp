/*
 * Turns the outcome of one trial run into a yes or no and a one-line notice. sandbox_probe_command
 * only supplies the arguments; running them and filling in a SandboxProbe is left to the caller.
 * decide_sandbox then words the reason, quoting the probe's message only for the outcomes
 * not_started and failed.
 */
#include "startup/web_sandbox.h"

#include <cstddef>

namespace zelvani::startup {

namespace {

constexpr std::size_t longest_quoted_message = 200;

// The first non-empty line of what the launcher said, trimmed and bounded, so
// the one notice stays one line.
std::string first_line(std::string_view text)
{
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (!line.empty()) {
            if (line.size() > longest_quoted_message) {
                // Cut before a character, never inside one.
                std::size_t cut = longest_quoted_message;
                // A UTF-8 continuation byte has the form 10xxxxxx, so the cut moves back while the
                // first byte left out is one. With a two-byte character at 199 and 200, line[200]
                // is its second byte and the cut becomes 199.
                while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
                    --cut;
                line = line.substr(0, cut);
            }
            std::string out;
            // Control bytes inside the line, such as a tab, become spaces. The cast keeps bytes
            // from 0x80 up, negative where char is signed, from counting as below 0x20.
            for (const char c : line)
                out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
            return out;
        }
        // Without this stop, a blank last line would loop forever: npos + 1 wraps to 0 and removes
        // nothing.
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return {};
}

std::string with_message(std::string reason, const std::string& message)
{
    if (auto line = first_line(message); !line.empty())
        reason += ": " + line;
    return reason;
}

std::string reason_for(const SandboxProbe& probe)
{
    const std::string launcher(sandbox_launcher);
    switch (probe.outcome) {
    case SandboxProbe::Outcome::succeeded:
        return {};
    case SandboxProbe::Outcome::launcher_missing:
        return launcher + " is missing";
    case SandboxProbe::Outcome::bus_proxy_missing:
        return std::string(sandbox_bus_proxy) + " is missing";
    case SandboxProbe::Outcome::not_started:
        return with_message(launcher + " could not be started", probe.message);
    case SandboxProbe::Outcome::failed:
        return with_message(launcher + " could not create it (exit status " + std::to_string(probe.status) + ")",
                            probe.message);
    case SandboxProbe::Outcome::killed:
        return launcher + " was ended by signal " + std::to_string(probe.status);
    case SandboxProbe::Outcome::timed_out:
        return launcher + " did not finish within " + std::to_string(sandbox_probe_timeout_ms / 1000) + " seconds";
    }
    return "the trial run gave an unknown answer";
}

} // namespace

std::vector<std::string> sandbox_probe_command()
{
    // bwrap applies mounts in the order given, so the read-only root must come before the new
    // /proc and /dev that cover parts of it.
    return { std::string(sandbox_launcher),
             "--unshare-pid",
             "--unshare-ipc",
             "--unshare-uts",
             "--die-with-parent",
             "--ro-bind",
             "/",
             "/",
             "--proc",
             "/proc",
             "--dev",
             "/dev",
             "--",
             "true" };
}

SandboxDecision decide_sandbox(const SandboxProbe& probe)
{
    if (probe.outcome == SandboxProbe::Outcome::succeeded)
        return { true, {} };
    return { false, "Zelvani runs web content without a sandbox: " + reason_for(probe) };
}

} // namespace zelvani::startup
