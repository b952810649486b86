"""Start-up, memory, CPU and page-call figures of the shell against the bare
engine: a window with one web view and nothing else (zelvani_bare_window).

Run it with Debian's Python after a build (scripts/bench.sh does both):

    /usr/bin/python3 bench/startup_bench.py --build build [--runs 7] [--quick]

Every program runs under one private Xvfb with a loopback server playing the
Zelvani server; the programs are started in turn, round after round, so a
change in the machine's load hits all of them alike. Each program is
watched from inside by a preloaded shim (trace_preload.cpp) that writes the
moments of its web view's life to a file; the shell itself is unchanged.

`--latency MS` plays a server that far away (each new connection and each
answer waits one round trip). Where the machine has chromium, its `--app`
window joins as a peer column (start-up, memory and CPU; no page calls).

It prints figures and never fails on a number.
"""

import argparse
import json
import os
import re
import statistics
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

from harness import XServer, base_environment, descendants, remove_tree, retry_button_shown, terminate, wait_for  # noqa: E402
from services import SessionBus, WebServer  # noqa: E402

import bench_pages  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
PAGE_SIZE_KB = os.sysconf("SC_PAGE_SIZE") // 1024

# The script at the end of every web app page (bench_pages.py): it reports
# the page's load and then runs the page-call measurements when the
# benchmark hands it the step.
BENCH_SCRIPT = """<script>
"use strict";
function report(value) { return fetch("/report", { method: "POST", body: JSON.stringify(value) }); }
addEventListener("load", () => {
  const load = performance.timeOrigin + performance.now();
  const nav = performance.getEntriesByType("navigation")[0];
  report({ kind: "load", origin: performance.timeOrigin, load,
           fetchStart: nav.fetchStart, responseEnd: nav.responseEnd,
           domContentLoaded: nav.domContentLoadedEventEnd });
  setTimeout(steps, 0);
});
const STATE = new URLSearchParams(location.search).get("state");
if (STATE === "retry") {
  document.body.classList.add("waiting");
  const retry = document.getElementById("retry");
  document.getElementById("say").textContent =
    "Buitenspel! Zelvani is nu niet bereikbaar. Check je internet en probeer het opnieuw.";
  retry.hidden = false;
  retry.focus();
}
const zelvani = window.__ZELVANI__ && window.__ZELVANI__.core;
const call = zelvani
  ? (cmd, args) => zelvani.invoke(cmd, args)
  : (cmd, args) => fetch("bench://localhost/" + cmd, { method: "POST", body: JSON.stringify(args),
                                                       headers: { "Content-Type": "application/json" } })
                     .then((r) => r.json());
function quantile(sorted, q) { return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]; }
async function measure(step) {
  for (let i = 0; i < 50; ++i) await call("enable_notifications", {});
  // The engine's clock ticks in whole milliseconds, about one round trip, so
  // each sample is the mean of a batch of sequential calls.
  const times = [];
  const started = performance.now();
  for (let i = 0; i < step.sequential; i += step.batch) {
    const t = performance.now();
    for (let k = 0; k < step.batch; ++k) await call("enable_notifications", {});
    times.push((performance.now() - t) / step.batch);
  }
  const sequentialTotal = performance.now() - started;
  times.sort((a, b) => a - b);
  let t = performance.now();
  await Promise.all(Array.from({ length: step.concurrent }, () => call("enable_notifications", {})));
  const concurrent = performance.now() - t;
  const sizes = {};
  for (const size of step.sizes) {
    const body = "x".repeat(size);
    const each = [];
    for (let k = 0; k < 3; ++k) {
      t = performance.now();
      await call("notify", { title: "bench", body });
      each.push(performance.now() - t);
    }
    each.sort((a, b) => a - b);
    sizes[size] = each[1];
  }
  return { kind: "invoke", p50: quantile(times, 0.5), p99: quantile(times, 0.99),
           mean: sequentialTotal / step.sequential, concurrent, sizes };
}
async function steps() {
  for (;;) {
    const response = await fetch("/step");
    if (response.status !== 200) continue;
    const step = await response.json();
    try { await report(await measure(step)); } catch (e) { await report({ kind: "error", error: String(e) }); }
  }
}
</script>"""


# -- the process tree ------------------------------------------------------

def process_tree(root_pid):
    return [root_pid, *descendants(root_pid)]


def memory_kb(pids):
    """PSS, RSS, USS (private pages) and private dirty pages in kB summed over
    `pids`, and how many could not be read. PSS splits shared pages among
    every process mapping them, so other engine processes on the machine
    lower it; USS counts the engine's code pages as private while no other
    program maps them, and drops by some 45 MB while one does; dirty pages
    (the heaps, the libraries' relocated data) move with neither."""
    pss = rss = uss = dirty = unreadable = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as rollup:
                text = rollup.read()
            pss += int(re.search(r"^Pss:\s+(\d+)", text, re.M).group(1))
            rss += int(re.search(r"^Rss:\s+(\d+)", text, re.M).group(1))
            uss += sum(int(value) for value in re.findall(r"^Private_(?:Clean|Dirty):\s+(\d+)", text, re.M))
            dirty += int(re.search(r"^Private_Dirty:\s+(\d+)", text, re.M).group(1))
        except (OSError, AttributeError):
            unreadable += 1
    return pss, rss, uss, dirty, unreadable


def web_processes(pids):
    """How many engine web processes the tree holds: more than one after a
    single page means a process was swapped on a navigation and kept."""
    count = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/comm") as comm:
                count += comm.read().startswith("WebKitWebProces")
        except OSError:
            continue
    return count


def cpu_ticks(pids):
    """CPU ticks of each process, with those of the children it has waited
    for (the shell's sandbox trial and server checks, which end before
    anyone could read them)."""
    total = {}
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            total[pid] = sum(int(field) for field in fields[11:15])
        except OSError:
            continue
    return total


def cpu_share(root_pid, x_pid, seconds):
    """Per cent of one core used by the tree under `root_pid` and by the X
    server over `seconds`. A process that appears during the window counts
    from zero; one that ends is counted up to its last reading."""
    tree_before = cpu_ticks(process_tree(root_pid))
    x_before = cpu_ticks([x_pid])
    started = time.monotonic()
    time.sleep(seconds)
    tree_after = cpu_ticks(process_tree(root_pid))
    x_after = cpu_ticks([x_pid])
    wall = time.monotonic() - started
    tree = sum((tree_after[pid] if pid in tree_after else tree_before[pid]) - tree_before.get(pid, 0)
               for pid in set(tree_before) | set(tree_after))
    x = sum(x_after.values()) - sum(x_before.values())
    return 100.0 * tree / TICKS / wall, 100.0 * x / TICKS / wall


# -- one launch --------------------------------------------------------------

class Program:
    """One program to start. A warm program starts every time on the same
    home folder (its data and cache) against a server at the same address,
    as on a user's daily start; the others start on an empty one."""

    def __init__(self, label, kind, argv, warm=False, env=None, start_page=None):
        self.label, self.kind, self.argv, self.warm = label, kind, argv, warm
        # A program that shows a start page first: its scheme's prefix, the
        # page's address and its `connect` call's address.
        self.start_page = start_page or (ZELVANI_START_PAGE if kind == "zelvani" else None)
        self.env = env or {}
        self.home = tempfile.mkdtemp(prefix="zelvani-warm-home-") if warm else None
        self.port = free_port() if warm else 0
        self.primed = False

    def warm_twin(self):
        return Program(self.label + " warm", self.kind, self.argv, warm=True, env=self.env,
                       start_page=self.start_page)

    def forget(self):
        if self.home:
            remove_tree(self.home)


ZELVANI_START_PAGE = ("zelvani:", "zelvani://localhost/", "ipc://localhost/connect")
# The bare window's copy of the start page (bare_window.cpp --start-page):
# the same files on a scheme of its own, its `connect` a POST that loads the
# web app, and nothing else of the shell.
BARE_START_PAGE = ("bench:", "bench://localhost/", "bench://localhost/next")


def bare_start_page_folder():
    """The start page's three files, its script's `connect` call made a
    request the bare window answers by loading the web app."""
    folder = tempfile.mkdtemp(prefix="zelvani-bench-start-page-")
    for name in ("index.html", "start.css", "start.js"):
        with open(os.path.join(ROOT, "offline", name), encoding="utf-8") as source:
            text = source.read()
        if name == "start.js":
            call = 'await window.__ZELVANI__.core.invoke("connect");'
            if call not in text:
                raise SystemExit("start.js no longer makes the connect call the bare window's copy replaces")
            text = text.replace(call, 'await fetch("bench://localhost/next", { method: "POST" });')
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            out.write(text)
    return folder


def free_port():
    import socket
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Launch:
    """One start of one program against a fresh loopback server."""

    def __init__(self, bench, program, config):
        self.bench, self.program = bench, program
        self.server = WebServer(round_trip=bench.options.latency / 1000, port=program.port)
        # A program ended mid-answer is expected here, not worth a traceback.
        self.server.httpd.handle_error = lambda *args: None
        self.config_seen_at = None
        self.release = threading.Event()
        # The web app under /app/; the start page's copy, which the bare
        # window shows in the start page's states, under /start-copy/.
        for prefix, routes in (("/app/", bench.routes), ("/start-copy/", bench.start_copy)):
            for name, (content_type, body) in routes.items():
                self.server.routes[prefix + name] = (200, content_type, body, {})
        self.server.routes["/api/config"] = self._config_route(config)
        self.env = base_environment(bench.x.name)
        if program.warm:
            remove_tree(self.env["HOME"])
            self.env["HOME"] = program.home
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bench.bus.address
        self.env["ZELVANI_SERVER"] = self.server.origin
        self.trace_path = tempfile.mktemp(prefix="zelvani-trace-")
        self.env["LD_PRELOAD"] = bench.shim
        self.env["ZELVANI_BENCH_TRACE"] = self.trace_path
        if program.kind == "peer":
            # Its scratch folders go with the launch instead of piling up in /tmp.
            self.env["TMPDIR"] = self.env["XDG_RUNTIME_DIR"]
        self.env.update(program.env)
        self.process = None

    def _config_route(self, config):
        def route():
            if self.config_seen_at is None:
                self.config_seen_at = time.time() * 1000
            if config == "hold":
                self.release.wait(60)
                return None
            if config == "fail":
                return (500, "text/plain", "down", {})
            return (200, "application/json", "{}", {})
        return route

    def start(self, url):
        argv = list(self.program.argv)
        if self.program.kind == "bare":
            argv.append(self.server.origin + url)
        elif self.program.kind == "peer":
            argv.append("--app=" + self.server.origin + url)
        self.exec_at = time.time() * 1000
        self.process = subprocess.Popen(argv, env=self.env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def next_report(self, kind, timeout=120):
        while True:
            report = self.server.next_report(timeout)
            if report.get("kind") == kind:
                return report
            if report.get("kind") == "error":
                raise RuntimeError(report["error"])

    def trace(self):
        events = []
        try:
            with open(self.trace_path) as log:
                for line in log:
                    at, event, detail = line.rstrip("\n").split(" ", 2)
                    events.append((float(at), event, detail))
        except FileNotFoundError:
            pass
        return events

    def app_prefix(self):
        return self.server.origin + "/app/"

    def first(self, event, detail_prefix=""):
        return self.nth(1, event, detail_prefix)

    def nth(self, n, event, detail_prefix=""):
        """When the `n`th such event came, in ms from exec."""
        for at, name, detail in self.trace():
            if name == event and detail.startswith(detail_prefix):
                n -= 1
                if n == 0:
                    return at - self.exec_at
        return None

    def count(self, event, detail_prefix=""):
        return sum(1 for _, name, detail in self.trace() if name == event and detail.startswith(detail_prefix))

    def start_page_loaded(self):
        committed = self.first("load-committed", self.program.start_page[0])
        finished = self.first_after("load-finished", committed)
        started = self.first("load-started", self.app_prefix())
        return finished if finished is not None and (started is None or finished <= started) else None

    def first_after(self, event, after, detail_prefix=""):
        """The first such event at or after `after` (ms from exec)."""
        if after is None:
            return None
        for at, name, detail in self.trace():
            if name == event and detail.startswith(detail_prefix) and at - self.exec_at >= after:
                return at - self.exec_at
        return None

    def stop(self):
        self.release.set()
        if self.process:
            terminate(self.process)
        self.server.stop()
        if not self.program.warm:
            remove_tree(self.env["HOME"])
        remove_tree(self.env["XDG_RUNTIME_DIR"])
        if os.path.exists(self.trace_path):
            if self.bench.options.traces:
                # Each line relative to exec, for reading one start event by event.
                self.bench.trace_serial += 1
                name = f"{self.bench.trace_serial:03d}-{self.program.label.replace(' ', '-')}.trace"
                with open(os.path.join(self.bench.options.traces, name), "w") as out:
                    for at, event, detail in self.trace():
                        out.write(f"{at - self.exec_at:9.1f} {event} {detail}\n")
            os.unlink(self.trace_path)


# -- the measurements ------------------------------------------------------

class BenchXServer(XServer):
    def windows_of(self, pid):
        """The mapped top-level windows that process `pid` made (its
        _NET_WM_PID), the program's own and its helpers' alike."""
        atom = self.display.intern_atom("_NET_WM_PID")
        found = []
        for window in self.top_windows():
            try:
                value = window.get_full_property(atom, 0)  # any type
                if value and pid in list(value.value) and window.get_attributes().map_state == 2:
                    found.append(window)
            except Exception:  # gone while we looked
                continue
        return found


class Bench:
    def __init__(self, options):
        self.options = options
        build = os.path.abspath(options.build)
        self.shim = os.path.join(build, "bench", "libzelvani_bench_trace.so")
        bare = os.path.join(build, "bench", "zelvani_bare_window")
        zelvani = os.path.abspath(options.zelvani or os.path.join(build, "zelvani"))
        self.routes = bench_pages.routes(options.page, BENCH_SCRIPT)
        self.start_copy = bench_pages.routes("start", BENCH_SCRIPT)
        self.programs = [Program("zelvani", "zelvani", [zelvani])]
        for extra in options.extra:
            label, path = extra.split("=", 1)
            self.programs.append(Program(label, "zelvani", [os.path.abspath(path)]))
        self.start_page_folder = None
        self.programs += [Program("bare", "bare", [bare]),
                          Program("bare-nocomp", "bare", [bare, "--no-compositing"])]
        if options.sandbox:
            self.start_page_folder = bare_start_page_folder()
            self.programs += [Program("bare-sandbox", "bare", [bare, "--sandbox"]),
                              Program("bare-nocomp-sandbox", "bare", [bare, "--no-compositing", "--sandbox"]),
                              Program("bare-start-page", "bare",
                                      [bare, "--no-compositing", "--sandbox", "--start-page", self.start_page_folder],
                                      start_page=BARE_START_PAGE)]
        # Another engine's app window, where the machine has one
        # (scripts/bench.sh installs it).
        chromium = shutil.which("chromium")
        if chromium:
            # No calls home: on a closed network they only fail, many at a time.
            argv = [chromium, "--no-first-run", "--no-default-browser-check", "--disable-gpu",
                    "--password-store=basic", "--disable-features=Translate", "--disable-background-networking",
                    "--disable-component-update", "--disable-sync"]
            if os.geteuid() == 0:
                # It will not start as root with its sandbox; users are not root.
                argv.append("--no-sandbox")
            self.programs.append(Program("chromium", "peer", argv))
        for variant in options.variant:
            label, rest = variant.split("=", 1)
            base_label, *settings = rest.split(":")
            base = next(program for program in self.programs if program.label == base_label)
            env = dict(base.env)
            for setting in settings:
                name, value = setting.split("=", 1)
                env[name] = value
            self.programs.append(Program(label, base.kind, base.argv, env=env, start_page=base.start_page))
        if options.only:
            self.programs = [program for program in self.programs if program.label in options.only]
        if options.starts == "warm":
            self.programs = [program.warm_twin() for program in self.programs]
        elif options.starts == "both":
            self.programs = [twin for program in self.programs for twin in (program, program.warm_twin())]
        self.results = {program.label: {} for program in self.programs}
        self.trace_serial = 0
        if options.traces:
            os.makedirs(options.traces, exist_ok=True)

    def record(self, program, name, value):
        if value is not None:
            self.results[program.label].setdefault(name, []).append(value)

    def run(self):
        self.x = BenchXServer(1600, 1200)
        self.bus = SessionBus()
        try:
            for round_number in range(self.options.warmup + self.options.runs):
                measured = round_number >= self.options.warmup
                print(f"round {round_number + 1}/{self.options.warmup + self.options.runs}"
                      f"{'' if measured else ' (warm-up)'} load {os.getloadavg()[0]:.2f}", file=sys.stderr, flush=True)
                for program in self.programs:
                    self.app_run(program, measured)
                    if self.options.states and program.kind != "peer" and program.start_page != BARE_START_PAGE:
                        self.state_run(program, "checking", measured)
                        self.state_run(program, "retry", measured)
        finally:
            for program in self.programs:
                program.forget()
            self.bus.stop()
            remove_tree(self.bus.directory)
            self.x.stop()
            self.forget()

    def forget(self):
        if self.start_page_folder:
            remove_tree(self.start_page_folder)

    def app_run(self, program, measured):
        if program.warm and not program.primed:
            # The start that fills the data folder and the cache; every
            # later one is a daily start.
            self.prime(program)
        launch = Launch(self, program, "ok")
        try:
            launch.start("/app/")
            load = launch.next_report("load")
            # On a busy 2-core machine the time to load follows the CPU
            # the whole tree spends on the way (with the processes it
            # started and waited for, such as the sandbox trial).
            spent = sum(cpu_ticks(process_tree(launch.process.pid)).values()) * 1000 / TICKS
            if not measured:
                return
            self.record(program, "CPU ms of the tree until load", spent)
            self.record(program, "exec → load", load["load"] - launch.exec_at)
            self.record(program, "  toolkit ready", launch.first("toolkit-ready"))
            if program.kind == "zelvani":
                self.record(program, "  sandbox trial started", launch.first("subprocess-started", "/usr/bin/bwrap"))
                self.record(program, "  sandbox trial collected", launch.first("subprocess-collected"))
            self.record(program, "  main loop running", launch.first("main-loop"))
            self.record(program, "  web view created", launch.first("view-created"))
            if program.kind == "zelvani":
                self.record(program, "  bridge attached", launch.first("message-handler"))
            self.record(program, "  web view mapped", launch.first("view-mapped"))
            self.record(program, "  web view first drawn", launch.first("view-drawn"))
            self.record(program, "  first web process started", launch.first("web-process-started"))
            app_page = launch.app_prefix()
            if program.start_page:
                scheme, page, connect = program.start_page
                self.record(program, "  start page asked for", launch.first("load-uri", scheme))
                self.record(program, "  start page requested", launch.first("scheme-request", scheme))
                self.record(program, "  start page answered", launch.first("scheme-answer", scheme))
                self.record(program, "  start page committed", launch.first("load-committed", scheme))
                self.record(program, "  start page style sheet requested",
                            launch.first("scheme-request", page + "start.css"))
                self.record(program, "  start page script requested",
                            launch.first("scheme-request", page + "start.js"))
                self.record(program, "  connect called", launch.first("scheme-request", connect))
                connect_at = launch.first("scheme-request", connect)
                self.record(program, "  connect answered", launch.first("scheme-answer", connect))
                self.record(program, "  app navigation asked for", launch.first_after("load-uri", connect_at, app_page))
                # The start page is often still loading when the web app's
                # navigation is asked for: the engine takes that one up only
                # once its main thread is done with the start page. The view
                # already names the web app's address by then, so the start
                # page's load is the first to finish before the web app's
                # starts.
                self.record(program, "  start page loaded", launch.start_page_loaded())
            if program.kind == "zelvani":
                self.record(program, "  server check started", launch.first("check-request"))
                if launch.config_seen_at:
                    self.record(program, "  /api/config requested", launch.config_seen_at - launch.exec_at)
                self.record(program, "  server check answered", launch.first("check-answer"))
                # The filter's rules: compiled (or looked up) once for the
                # empty list when the window is made, then for the server's
                # origins when connect navigates; the second waits on them.
                self.record(program, "  filter rules compiled, window", launch.first("filter-compiled"))
                self.record(program, "  filter rules looked up, window", launch.first("filter-looked-up"))
                self.record(program, "  filter rules compile asked, connect",
                            launch.first_after("filter-compile", connect_at))
                self.record(program, "  filter rules compiled, connect",
                            launch.first_after("filter-compiled", connect_at))
                self.record(program, "  filter rules looked up, connect",
                            launch.first_after("filter-looked-up", connect_at))
                # The shell's earlier load of the server is the throwaway
                # one that opens the engine's connection.
                self.record(program, "  server connection asked for", launch.first("load-uri", "http"))
            self.record(program, "  app navigation: engine asks the policy", launch.first("policy-asked", app_page))
            self.record(program, "  app navigation started", launch.first("load-started", app_page))
            self.record(program, "  app navigation committed", launch.first("load-committed", app_page))
            self.record(program, "  second web process started (swap)", launch.nth(2, "web-process-started"))
            # The engine's connection to the server: opened ahead of the
            # request (a preconnect) or with it, one round trip later.
            app = next((c for c in list(launch.server.connections) if c[1] == "/app/"), None)
            if app is not None:
                self.record(program, "  app connection accepted", app[0] * 1000 - launch.exec_at)
                self.record(program, "  app page asked for (server)", app[2] * 1000 - launch.exec_at)
            self.record(program, "  app document time origin", load["origin"] - launch.exec_at)
            self.record(program, "  app response end", load["origin"] + load["responseEnd"] - launch.exec_at)
            self.record(program, "  app navigation → load",
                        load["load"] - launch.exec_at - (launch.first("load-started", app_page) or 0))
            time.sleep(3)  # the figures are of a settled page
            pss, rss, uss, dirty, unreadable = memory_kb(process_tree(launch.process.pid))
            self.record(program, "PSS MB", pss / 1024)
            self.record(program, "RSS MB", rss / 1024)
            self.record(program, "USS MB", uss / 1024)
            self.record(program, "private dirty MB", dirty / 1024)
            self.record(program, "web processes", web_processes(process_tree(launch.process.pid)))
            self.record(program, "web processes started", launch.count("web-process-started"))
            if unreadable:
                print(f"  {program.label}: {unreadable} processes' memory unreadable", file=sys.stderr)
            tree, x = cpu_share(launch.process.pid, self.x.process.pid, self.options.cpu_seconds)
            self.record(program, "CPU % app animating: tree", tree)
            self.record(program, "CPU % app animating: X server", x)
            self.record(program, "CPU % app animating: sum", tree + x)
            if self.options.hidden:
                self.hidden_run(launch, program)
            if self.options.calls and program.kind != "peer":
                self.server_step(launch, program)
        finally:
            launch.stop()

    def hidden_run(self, launch, program):
        """CPU with the program's windows unmapped, as a minimised window is:
        the page is hidden and should cost nothing."""
        windows = self.x.windows_of(launch.process.pid)
        if not windows:
            return
        for window in windows:
            window.unmap()
        self.x.display.sync()
        time.sleep(1)  # the engine's last frames and its page-hidden work
        tree, x = cpu_share(launch.process.pid, self.x.process.pid, self.options.cpu_seconds)
        self.record(program, "CPU % app hidden: tree", tree)
        self.record(program, "CPU % app hidden: X server", x)
        for window in windows:
            window.map()
        self.x.display.sync()

    def prime(self, program):
        launch = Launch(self, program, "ok")
        try:
            launch.start("/app/")
            launch.next_report("load")
            time.sleep(3)  # what the engine writes after the load
        finally:
            launch.stop()
        program.primed = True

    def server_step(self, launch, program):
        step = {"sequential": self.options.sequential, "batch": self.options.batch, "concurrent": self.options.concurrent,
                # The largest stays under the bridge's 8 MiB ceiling on a call.
                "sizes": [1024, 1 << 20, 7 << 20]}
        launch.server.steps.put(step)
        result = launch.next_report("invoke", timeout=600)
        self.record(program, f"invoke p50 µs (batches of {self.options.batch})", 1000 * result["p50"])
        self.record(program, f"invoke p99 µs (batches of {self.options.batch})", 1000 * result["p99"])
        self.record(program, "invoke mean µs", 1000 * result["mean"])
        self.record(program, f"{self.options.concurrent} concurrent ms", result["concurrent"])
        for size, label in (("1024", "notify 1 KB ms"), (str(1 << 20), "notify 1 MB ms"), (str(7 << 20), "notify 7 MB ms")):
            self.record(program, label, result["sizes"][size])

    def state_run(self, program, state, measured):
        if not measured:
            return
        if program.warm and not program.primed:
            self.prime(program)
        launch = Launch(self, program, "hold" if state == "checking" else "fail")
        try:
            launch.start(f"/start-copy/?state={state}")
            if program.kind == "zelvani":
                wait_for(lambda: launch.config_seen_at, timeout=120, what="the server check")
                # The check starts with the process, long before the window:
                # the window of the checking state opens once the start page
                # has loaded, as the bare window's opens at its `load`.
                if state == "checking":
                    wait_for(lambda: launch.first("load-finished", "zelvani:"), timeout=120, what="the start page")
                if state == "retry":
                    window = self.x.wait_for_window("Zelvani")
                    wait_for(lambda: retry_button_shown(self.x, window), timeout=120, what="the retry state")
            else:
                launch.next_report("load")
            # The check is held for less than its 10 s deadline.
            seconds = min(self.options.cpu_seconds, 9.0) if state == "checking" else self.options.cpu_seconds
            if state == "retry":
                time.sleep(1)  # the last frames of the ball before it stops
            tree, x = cpu_share(launch.process.pid, self.x.process.pid, seconds)
            self.record(program, f"CPU % start page {state}: tree", tree)
            self.record(program, f"CPU % start page {state}: X server", x)
            self.record(program, f"CPU % start page {state}: sum", tree + x)
        finally:
            launch.stop()

    # -- the report ----------------------------------------------------------

    def print_table(self, out):
        labels = [program.label for program in self.programs]
        names = []
        for label in labels:
            for name in self.results[label]:
                if name not in names:
                    names.append(name)
        # Ratios only between starts of one kind: first against first, warm
        # against warm.
        pairs = [(z.label, b.label) for z in self.programs if z.kind == "zelvani"
                 for b in self.programs if b.kind in ("bare", "peer") and b.warm == z.warm]
        header = ["figure (median [min–max])"] + labels + [f"{z}/{b}" for z, b in pairs]
        rows = []
        for name in names:
            row = [name]
            medians = {}
            for label in labels:
                values = self.results[label].get(name)
                if values:
                    medians[label] = statistics.median(values)
                    row.append(f"{medians[label]:.1f} [{min(values):.1f}–{max(values):.1f}]")
                else:
                    row.append("–")
            for z, b in pairs:
                row.append(f"{medians[z] / medians[b]:.2f}" if medians.get(z) and medians.get(b) else "–")
            rows.append(row)
        out.write("| " + " | ".join(header) + " |\n")
        out.write("|" + "---|" * len(header) + "\n")
        for row in rows:
            out.write("| " + " | ".join(row) + " |\n")


def machine():
    model = "unknown CPU"
    with open("/proc/cpuinfo") as cpuinfo:
        for line in cpuinfo:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    engine = subprocess.run(["pkg-config", "--modversion", "webkit2gtk-4.1"], capture_output=True, text=True).stdout.strip()
    gpu = "render node present" if any(name.startswith("renderD") for name in
                                       (os.listdir("/dev/dri") if os.path.isdir("/dev/dri") else [])) else "no render node"
    cores = f"{os.cpu_count()} cores"
    usable = sorted(os.sched_getaffinity(0))
    if len(usable) != os.cpu_count():
        cores += f", the benchmark on {len(usable)} of them ({','.join(map(str, usable))})"
    return f"{model}, {cores}, WebKitGTK {engine}, Xvfb, {gpu}"


def cpu_list(text):
    """"0,1" or "0-3,6" as a set of CPU numbers."""
    cpus = set()
    for part in text.split(","):
        first, _, last = part.partition("-")
        cpus.update(range(int(first), int(last or first) + 1))
    return cpus


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"), help="the build folder")
    parser.add_argument("--zelvani", help="the shell binary (default: BUILD/zelvani)")
    parser.add_argument("--extra", action="append", default=[], metavar="LABEL=PATH",
                        help="another shell binary to measure side by side, for before/after figures")
    parser.add_argument("--runs", type=int, default=7, help="measured rounds (default 7)")
    parser.add_argument("--warmup", type=int, default=1, help="unmeasured rounds first (default 1)")
    parser.add_argument("--cpu-seconds", type=float, default=10.0, help="length of each CPU window (default 10)")
    parser.add_argument("--sequential", type=int, default=1000, help="sequential enable_notifications calls")
    parser.add_argument("--batch", type=int, default=10,
                        help="sequential calls timed together as one sample, for a clock finer than the engine's 1 ms")
    parser.add_argument("--concurrent", type=int, default=2000, help="concurrent enable_notifications calls")
    parser.add_argument("--no-states", dest="states", action="store_false",
                        help="skip the start page's checking and retry runs")
    parser.add_argument("--no-hidden", dest="hidden", action="store_false",
                        help="skip the CPU window with the program's windows unmapped")
    parser.add_argument("--no-calls", dest="calls", action="store_false",
                        help="skip the page-call measurements")
    parser.add_argument("--latency", type=float, default=0.0, metavar="MS",
                        help="play a server this many ms away: each new connection and each answer waits this long")
    parser.add_argument("--variant", action="append", default=[], metavar="LABEL=BASE[:NAME=VALUE...]",
                        help="program BASE again with these environment variables, for the engine's settings "
                             "side by side (e.g. bare-nocomp-sandbox:WEBKIT_SKIA_CPU_PAINTING_THREADS=0)")
    parser.add_argument("--sandbox", action="store_true", help="also measure the bare window with its sandbox on")
    parser.add_argument("--only", action="append", metavar="LABEL",
                        help="measure only these programs (zelvani, bare, bare-nocomp, bare-sandbox, ...)")
    parser.add_argument("--starts", choices=("first", "warm", "both"), default="first",
                        help="first: every start on an empty home folder (default); warm: every program "
                             "again on its own home folder and server address, kept across rounds, so each "
                             "measured start is a daily one; both: each program both ways, side by side")
    parser.add_argument("--page", choices=bench_pages.PAGES, default="app",
                        help="the web app page: app, a small page of its own (default); heavy, a few hundred "
                             "DOM nodes, a web font and a script bundle of a few hundred KB; start, the start "
                             "page's own markup and style sheet, as measured before")
    parser.add_argument("--all-day", type=float, metavar="MINUTES",
                        help="instead of start-ups: the shell and the bare window (no compositing, sandbox on) "
                             "side by side this long on a busy page, their memory over time (all_day.py)")
    parser.add_argument("--sample-seconds", type=float, default=30.0,
                        help="how often the all-day session reads memory (default 30)")
    parser.add_argument("--quick", action="store_true", help="2 rounds, no warm-up, 3 s CPU windows")
    parser.add_argument("--traces", metavar="DIR", help="keep each start's event trace in this folder")
    parser.add_argument("--json", help="also write every sample to this file")
    parser.add_argument("--cpus", type=cpu_list, metavar="LIST",
                        help="run everything (the X server, the servers, every program) on these CPUs only, "
                             "e.g. 0,1 for a 2-core machine on a larger one")
    options = parser.parse_args()
    if options.quick:
        options.runs, options.warmup, options.cpu_seconds = 2, 0, 3.0
    if options.cpus:
        # Inherited by every process the benchmark starts.
        os.sched_setaffinity(0, options.cpus)

    if options.all_day:
        options.sandbox = True
        options.only = options.only or ["zelvani", "bare-nocomp-sandbox"]
        options.page = "busy"
    print(f"machine: {machine()}", file=sys.stderr)
    bench = Bench(options)
    if options.all_day:
        import all_day
        started_load = os.getloadavg()
        print(f"machine: {machine()}")
        all_day.run(bench, options.all_day, options.sample_seconds, sys.stdout)
        ended_load = os.getloadavg()
        print(f"\nload average (1, 5, 15 min) at start {started_load[0]:.2f} {started_load[1]:.2f} "
              f"{started_load[2]:.2f}, at end {ended_load[0]:.2f} {ended_load[1]:.2f} {ended_load[2]:.2f}")
        return
    started_load = os.getloadavg()
    bench.run()
    ended_load = os.getloadavg()
    print(f"\nmachine: {machine()}")
    print(f"load average (1, 5, 15 min) at start {started_load[0]:.2f} {started_load[1]:.2f} {started_load[2]:.2f}, "
          f"at end {ended_load[0]:.2f} {ended_load[1]:.2f} {ended_load[2]:.2f}")
    if options.latency:
        print(f"server {options.latency:g} ms away (each new connection and each answer waits one round trip)")
    print(f"web app page: {options.page}")
    print(f"{options.runs} measured rounds after {options.warmup} warm-up; CPU windows {options.cpu_seconds:g} s "
          f"(start page checking at most 9 s); times in ms from exec\n")
    bench.print_table(sys.stdout)
    if options.json:
        with open(options.json, "w") as out:
            json.dump(bench.results, out, indent=1)


if __name__ == "__main__":
    main()
