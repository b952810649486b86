"""The all-day session of the start-up benchmark (`--all-day MINUTES`): the
shell and the bare window side by side on the busy web app page
(bench_pages.BUSY_SCRIPT) for that long, their windows not in front, and
their memory read every `--sample-seconds` (default 30).

It prints, for each program, PSS and private dirty memory of the whole tree
and of the program's own process (the UI process, where the shell's own
code runs; the web process runs the engine and the page) over time, and the
growth: last minus first sample after the first reload, and the slope of a
least-squares line over the same samples, in MB per hour.
"""

import os
import sys
import time

from harness import XServer, remove_tree
from services import SessionBus
from startup_bench import Launch, memory_kb, process_tree

SETTLE_SECONDS = 150  # past the first reload: the caches and the heaps have filled once


def slope_per_hour(points):
    """The least-squares slope of (seconds, MB) points, in MB per hour."""
    if len(points) < 2:
        return 0.0
    n = len(points)
    mean_t = sum(t for t, _ in points) / n
    mean_v = sum(v for _, v in points) / n
    var = sum((t - mean_t) ** 2 for t, _ in points)
    cov = sum((t - mean_t) * (v - mean_v) for t, v in points)
    return cov / var * 3600 if var else 0.0


def run(bench, minutes, sample_seconds, out):
    bench.x = XServer(1600, 1200)
    bench.bus = SessionBus()
    launches = []
    try:
        bench.bus.start_notification_server()
        for program in bench.programs:
            launch = Launch(bench, program, "ok")
            launch.start("/app/")
            launches.append(launch)
        for launch in launches:
            launch.next_report("load")
        bench.x.focus_elsewhere()
        samples = {launch.program.label: [] for launch in launches}
        busy = {launch.program.label: {} for launch in launches}
        started = time.monotonic()
        ends = started + minutes * 60
        while True:
            now = time.monotonic() - started
            for launch in launches:
                pid = launch.process.pid
                tree = memory_kb(process_tree(pid))
                own = memory_kb([pid])
                samples[launch.program.label].append((now, tree[0] / 1024, tree[3] / 1024, own[0] / 1024,
                                                      own[3] / 1024))
                while not launch.server.reports.empty():
                    report = launch.server.reports.get()
                    if report.get("kind") == "busy":
                        busy[launch.program.label] = report
                if launch.process.poll() is not None:
                    raise RuntimeError(f"{launch.program.label} ended during the session")
            print(f"  {now / 60:5.1f} min " + "  ".join(
                f"{label}: tree dirty {rows[-1][2]:.1f} MB, own dirty {rows[-1][4]:.1f} MB"
                for label, rows in samples.items()), file=sys.stderr, flush=True)
            if time.monotonic() >= ends:
                break
            time.sleep(max(0.0, min(sample_seconds, ends - time.monotonic())))
    finally:
        for launch in launches:
            launch.stop()
        for program in bench.programs:
            program.forget()
        bench.bus.stop()
        remove_tree(bench.bus.directory)
        bench.x.stop()
        bench.forget()
    print_report(samples, busy, minutes, sample_seconds, out)


def print_report(samples, busy, minutes, sample_seconds, out):
    labels = list(samples)
    out.write(f"all-day session: {minutes:g} min, memory read every {sample_seconds:g} s; growth from "
              f"{SETTLE_SECONDS} s on (after the first reload)\n\n")
    for label in labels:
        counts = busy[label]
        out.write(f"{label}: {counts.get('ticks', 0)} route changes and DOM swaps, {counts.get('notified', 0)} "
                  f"notifications ({counts.get('failed', 0)} refused), {counts.get('reloads', 0)} reloads "
                  f"(the page's own count at its last report)\n")
    out.write("\n| min | " + " | ".join(f"{label} PSS | {label} dirty | {label} own PSS | {label} own dirty"
                                        for label in labels) + " |\n")
    out.write("|---|" + "---|---|---|---|" * len(labels) + "\n")
    every = max(1, int(120 / sample_seconds))
    count = min(len(rows) for rows in samples.values())
    for i in list(range(0, count, every)) + ([count - 1] if (count - 1) % every else []):
        cells = [f"{samples[labels[0]][i][0] / 60:.1f}"]
        for label in labels:
            cells += [f"{value:.1f}" for value in samples[label][i][1:]]
        out.write("| " + " | ".join(cells) + " |\n")
    out.write("\n| growth (MB) | " + " | ".join(labels) + " |\n|---|" + "---|" * len(labels) + "\n")
    names = ("tree PSS", "tree private dirty", "own process PSS", "own process private dirty")
    for column, name in enumerate(names, start=1):
        cells = []
        for label in labels:
            settled = [(row[0], row[column]) for row in samples[label] if row[0] >= SETTLE_SECONDS]
            if len(settled) < 2:
                cells.append("–")
                continue
            cells.append(f"{settled[-1][1] - settled[0][1]:+.1f} ({slope_per_hour(settled):+.1f}/h)")
        out.write(f"| {name}: last − first (slope) | " + " | ".join(cells) + " |\n")
    out.flush()
    if os.environ.get("ZELVANI_ALL_DAY_SAMPLES"):
        import json
        with open(os.environ["ZELVANI_ALL_DAY_SAMPLES"], "w") as dump:
            json.dump(samples, dump)
