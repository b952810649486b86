#include "startup/web_sandbox.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zelvani::startup;
using Outcome = SandboxProbe::Outcome;

TEST(WebSandbox, OnOnlyAfterATrialRunSucceeded)
{
    struct Case {
        SandboxProbe probe;
        const char* notice; // empty: the sandbox goes on
    };
    const Case cases[] = {
        { { Outcome::succeeded, 0, "" }, "" },
        // Whatever it said on the way, a run that built the sandbox counts.
        { { Outcome::succeeded, 0, "bwrap: a warning\n" }, "" },
        { { Outcome::launcher_missing, 0, "" },
          "Zelvani runs web content without a sandbox: /usr/bin/bwrap is missing" },
        { { Outcome::bus_proxy_missing, 0, "" },
          "Zelvani runs web content without a sandbox: /usr/bin/xdg-dbus-proxy is missing" },
        { { Outcome::not_started, 0, "Permission denied" },
          "Zelvani runs web content without a sandbox: /usr/bin/bwrap could not be started: Permission denied" },
        // User namespaces turned off: the launcher's own words are passed on,
        // first line only.
        { { Outcome::failed, 1, "\n  bwrap: No permissions to creating new namespace  \nsecond line\n" },
          "Zelvani runs web content without a sandbox: /usr/bin/bwrap could not create it (exit status 1): "
          "bwrap: No permissions to creating new namespace" },
        { { Outcome::failed, 3, "" },
          "Zelvani runs web content without a sandbox: /usr/bin/bwrap could not create it (exit status 3)" },
        { { Outcome::killed, 9, "" },
          "Zelvani runs web content without a sandbox: /usr/bin/bwrap was ended by signal 9" },
        { { Outcome::timed_out, 0, "" },
          "Zelvani runs web content without a sandbox: /usr/bin/bwrap did not finish within 5 seconds" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        const auto decision = decide_sandbox(c.probe);
        EXPECT_EQ(decision.enable, std::string(c.notice).empty());
        EXPECT_EQ(decision.notice, c.notice);
    }
}

TEST(WebSandbox, NoticeStaysOneBoundedLine)
{
    const std::string noisy = "bwrap: \x1b[31mred\ttab\x01" + std::string(1000, 'x') + "\nmore";
    const auto notice = decide_sandbox({ Outcome::failed, 1, noisy }).notice;
    EXPECT_EQ(notice.find('\n'), std::string::npos);
    EXPECT_TRUE(
        std::none_of(notice.begin(), notice.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }));
    EXPECT_LT(notice.size(), 320u);

    // A long line is cut before a character, never inside one: here byte
    // 200 is the second half of an "é".
    std::string accented = "x";
    for (int i = 0; i < 150; ++i)
        accented += "\xC3\xA9";
    const auto kept = decide_sandbox({ Outcome::failed, 1, accented }).notice;
    EXPECT_EQ(kept.substr(kept.rfind("): ") + 3), accented.substr(0, 199));
}
