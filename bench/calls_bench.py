"""Page-call figures of the shell against the bare engine's plain request,
with where each call's time goes.

    /usr/bin/python3 bench/calls_bench.py --build build [--runs 5] [--cpus 13,14]

Runs only the page calls of the start-up benchmark (startup_bench.py, whose
page, servers and programs it shares): each program starts on the web app
page, and once the page has loaded, the page makes 1,000 sequential
`enable_notifications` calls (p50, p99, mean, timed in batches), 2,000
concurrent ones, and `notify` with a 1 KB, 1 MB and 7 MB body. In the bare
window the same calls are `fetch` POSTs to its `bench:` scheme, which reads
the body and answers `true`: the plain request the shell's calls are held to.

The phases come from the preloaded shim (trace_preload.cpp, with
ZELVANI_BENCH_CALL_PHASES set), which sees the engine and GLib calls each
program's scheme handler makes on its main thread: the request handed over,
its headers and body asked for, the body's end read, the response made and
handed back, and the handler returning. What lies between two sequential
calls, from one call's answer to the next call's request, is the page's
half: the answer's way to the page, the page's promise settling, the next
call's own script and the request's way to the program. The shell carries
no measuring code.

`--perf FILE` also records each program's own process and its web process
with perf during the calls (`perf report -i FILE.LABEL`), to split their
time by function; perf slows the calls, so their figures are then not the
program's.

It prints figures and never fails on a number.
"""

import argparse
import os
import signal
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import startup_bench  # noqa: E402

REFERENCE = "bare-nocomp-sandbox"


def call_lines(launch):
    """Each page call the program handled, in order: (uri, begin and end in
    ms of the wall clock, the phases in µs from the request, -1 where a
    phase did not happen before the handler returned)."""
    calls = []
    for at, event, detail in launch.trace():
        if event != "call":
            continue
        uri, *numbers = detail.split(" ")
        headers, headers_made, body, body_read, reply, response, answer, end = (float(n) for n in numbers)
        calls.append({"uri": uri, "begin": at - end / 1000, "end": at, "headers": headers,
                      "headers_made": headers_made, "body": body, "body_read": body_read, "reply": reply,
                      "response": response, "answer": answer, "total": end})
    return calls


def median(values):
    values = [value for value in values if value is not None]
    return statistics.median(values) if values else None


def span(call, start, stop):
    """µs between two phases of one call, or None when either is missing."""
    first = 0.0 if start == "begin" else call[start]
    last = call[stop]
    return last - first if first >= 0 and last >= 0 else None


class CallsBench:
    def __init__(self, options):
        self.options = options
        self.bench = startup_bench.Bench(options)

    def run(self):
        bench = self.bench
        bench.x = startup_bench.XServer(1600, 1200)
        bench.bus = startup_bench.SessionBus()
        try:
            for round_number in range(self.options.warmup + self.options.runs):
                measured = round_number >= self.options.warmup
                print(f"round {round_number + 1}/{self.options.warmup + self.options.runs}"
                      f"{'' if measured else ' (warm-up)'} load {os.getloadavg()[0]:.2f}", file=sys.stderr, flush=True)
                for program in bench.programs:
                    self.calls_run(program, measured)
        finally:
            bench.bus.stop()
            startup_bench.remove_tree(bench.bus.directory)
            bench.x.stop()

    def calls_run(self, program, measured):
        bench = self.bench
        launch = startup_bench.Launch(bench, program, "ok")
        launch.env["ZELVANI_BENCH_CALL_PHASES"] = "1"
        recorder = None
        try:
            launch.start("/app/")
            launch.next_report("load")
            if measured and self.options.perf:
                # The program's own process and its web process, whose
                # threads perf names apart.
                pids = [launch.process.pid, *(pid for pid in startup_bench.descendants(launch.process.pid)
                                              if startup_bench.web_processes([pid]))]
                recorder = subprocess.Popen(["perf", "record", "-q", "-g", "-F", "4999", "-o",
                                             f"{self.options.perf}.{program.label}",
                                             "-p", ",".join(map(str, pids))],
                                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            if not measured:
                bench.server_step(launch, program)
                bench.results[program.label].clear()
                return
            bench.server_step(launch, program)
            self.record_phases(program, call_lines(launch))
        finally:
            if recorder:
                recorder.send_signal(signal.SIGINT)
                recorder.wait()
            launch.stop()

    def record_phases(self, program, calls):
        record = self.bench.record
        enable = [call for call in calls if call["uri"].endswith("/enable_notifications")]
        notify = [call for call in calls if call["uri"].endswith("/notify")]
        options = self.options
        # The page's order: 50 unmeasured calls, the sequential ones, the
        # concurrent ones, then three notify calls of each size.
        sequential = enable[50:50 + options.sequential]
        concurrent = enable[50 + options.sequential:50 + options.sequential + options.concurrent]
        phases = (("request → headers asked (site, method, URI)", "begin", "headers"),
                  ("headers made by the engine", "headers", "headers_made"),
                  ("headers made → body asked (headers copied)", "headers_made", "body"),
                  ("body read", "body", "body_read"),
                  ("body read → answer copied (parse, key, authority, dispatch, command)", "body_read", "reply"),
                  ("answer copied → response made", "reply", "response"),
                  ("body read → response made (all of the above two)", "body_read", "response"),
                  ("response made → handed to the engine", "response", "answer"),
                  ("handed to the engine → handler returns", "answer", "total"),
                  ("in the program, total", "begin", "total"))
        for name, start, stop in phases:
            record(program, f"sequential µs: {name}", median(span(call, start, stop) for call in sequential))
        for name, start, stop in phases:
            record(program, f"concurrent µs: {name}", median(span(call, start, stop) for call in concurrent))
        if len(sequential) > 1:
            # From one call's answer (the handler returning) to the next
            # call's request reaching the program.
            gaps = [(sequential[i + 1]["begin"] - sequential[i]["end"]) * 1000 for i in range(len(sequential) - 1)]
            record(program, "sequential µs: page's half (answer → next request)", statistics.median(gaps))
        if concurrent:
            record(program, "concurrent ms: in the program, sum", sum(call["total"] for call in concurrent) / 1000)
            record(program, "concurrent ms: first request → last answer",
                   concurrent[-1]["end"] - concurrent[0]["begin"])
        for index, label in enumerate(("1 KB", "1 MB", "7 MB")):
            each = notify[3 * index:3 * index + 3]
            if not each:
                continue
            for name, start, stop in (("body read", "body", "body_read"),
                                      ("body read → response made", "body_read", "response")):
                value = median(span(call, start, stop) for call in each)
                record(program, f"notify {label} ms: {name}", value / 1000 if value is not None else None)
            record(program, f"notify {label} ms: in the program, total", median(call["total"] for call in each) / 1000)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(startup_bench.ROOT, "build"), help="the build folder")
    parser.add_argument("--zelvani", help="the shell binary (default: BUILD/zelvani)")
    parser.add_argument("--extra", action="append", default=[], metavar="LABEL=PATH",
                        help="another shell binary to measure side by side, for before/after figures")
    parser.add_argument("--runs", type=int, default=5, help="measured rounds (default 5)")
    parser.add_argument("--warmup", type=int, default=1, help="unmeasured rounds first (default 1)")
    parser.add_argument("--sequential", type=int, default=1000, help="sequential enable_notifications calls")
    parser.add_argument("--batch", type=int, default=10, help="sequential calls timed together as one sample")
    parser.add_argument("--concurrent", type=int, default=2000, help="concurrent enable_notifications calls")
    parser.add_argument("--only", action="append", metavar="LABEL",
                        help=f"measure only these programs (default: the shells and {REFERENCE}, "
                             "the bare window in the shell's own mode)")
    parser.add_argument("--perf", metavar="FILE", help="record each program's own process with perf into FILE.LABEL")
    parser.add_argument("--json", help="also write every sample to this file")
    parser.add_argument("--cpus", type=startup_bench.cpu_list, metavar="LIST",
                        help="run everything on these CPUs only, e.g. 13,14")
    options = parser.parse_args()
    # What the start-up benchmark's programs and launches read.
    options.sandbox, options.variant, options.starts, options.traces = True, [], "first", None
    options.latency, options.calls = 0.0, True
    if not options.only:
        options.only = ["zelvani", *(extra.split("=", 1)[0] for extra in options.extra), REFERENCE]
    if options.cpus:
        os.sched_setaffinity(0, options.cpus)

    print(f"machine: {startup_bench.machine()}", file=sys.stderr)
    bench = CallsBench(options)
    started_load = os.getloadavg()
    bench.run()
    ended_load = os.getloadavg()
    print(f"\nmachine: {startup_bench.machine()}")
    print(f"load average (1, 5, 15 min) at start {started_load[0]:.2f} {started_load[1]:.2f} {started_load[2]:.2f}, "
          f"at end {ended_load[0]:.2f} {ended_load[1]:.2f} {ended_load[2]:.2f}")
    print(f"{options.runs} measured rounds after {options.warmup} warm-up; page calls only\n")
    bench.bench.print_table(sys.stdout)
    if options.json:
        import json
        with open(options.json, "w") as out:
            json.dump(bench.bench.results, out, indent=1)


if __name__ == "__main__":
    main()
