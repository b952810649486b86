"""What the web-process sandbox costs: start-up times and memory of the real
shell, with the sandbox and without it, under a private Xvfb.

    /usr/bin/python3 bench/sandbox_cost.py build/zelvani [runs]

Without the sandbox means: the shell starts in a mount namespace of its own
where /usr/bin/bwrap fails, so it takes its fallback (the only way to run it
unsandboxed, by design). Both modes run in such a namespace, so they differ
in the sandbox alone. Prints medians; it is a measurement, not a test.
"""

import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from harness import Shell, XServer, base_environment, descendants, remove_tree, wait_for  # noqa: E402
from services import REPORT_SCRIPT, WebServer  # noqa: E402

APP = REPORT_SCRIPT + "<script>addEventListener('load', () => report('loaded'));</script>"


def proportional_set_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def one_run(binary, sandboxed, stand_in):
    x = XServer()
    server = WebServer()
    server.config("{}")
    server.page("/app/", "<!doctype html><title>app</title>" + APP)
    env = base_environment(x.name)
    env["ZELVANI_SERVER"] = server.origin
    mount = f'mount --bind "$0" /usr/bin/bwrap && exec "$1"' if not sandboxed else 'exec "$1"'
    start = time.monotonic()
    shell = Shell(env, executable="unshare",
                  args=["--user", "--map-root-user", "--mount", "sh", "-c", mount, stand_in, binary])
    try:
        x.wait_for_window("Zelvani")
        window = time.monotonic() - start
        wait_for(lambda: server.saw("/api/config"), interval=0.005, what="the server check")
        check = time.monotonic() - start
        server.next_report()
        app = time.monotonic() - start
        time.sleep(2)  # let the processes settle before counting their memory
        pids = [shell.process.pid, *descendants(shell.process.pid)]
        memory = sum(proportional_set_kib(pid) for pid in pids) / 1024
        notice = "without a sandbox" in shell.error_output()
        if notice == sandboxed:
            raise RuntimeError("the shell did not take the mode asked for:\n" + shell.error_output())
        return window, check, app, memory, len(pids)
    finally:
        shell.stop()
        server.stop()
        x.stop()
        remove_tree(env["HOME"])
        remove_tree(env["XDG_RUNTIME_DIR"])


def main():
    binary = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    directory = tempfile.mkdtemp(prefix="zelvani-bench-")
    stand_in = os.path.join(directory, "bwrap")
    with open(stand_in, "w") as script:
        script.write("#!/bin/sh\necho 'bwrap: no user namespaces here' >&2\nexit 1\n")
    os.chmod(stand_in, 0o755)
    try:
        results = {True: [], False: []}
        for _ in range(runs):  # interleaved, so a change of machine load hits both modes alike
            for sandboxed in (True, False):
                results[sandboxed].append(one_run(binary, sandboxed, stand_in))
        print(f"{runs} runs each, medians")
        print(f"{'':22}{'window':>10}{'check':>10}{'web app':>10}{'PSS MiB':>10}{'processes':>11}")
        for sandboxed in (False, True):
            columns = list(zip(*results[sandboxed]))
            window, check, app, memory, count = (statistics.median(column) for column in columns)
            label = "with sandbox" if sandboxed else "without sandbox"
            print(f"{label:22}{window * 1000:>8.0f}ms{check * 1000:>8.0f}ms{app * 1000:>8.0f}ms"
                  f"{memory:>10.1f}{count:>11.0f}")
    finally:
        remove_tree(directory)


if __name__ == "__main__":
    main()
