#!/usr/bin/env bash
# Installs what Zelvani needs, builds the shell and the bare engine window,
# and runs the start-up benchmark (bench/startup_bench.py). Arguments go to
# the benchmark, for example `--quick` for two short rounds or `--runs 11`.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
# Chromium's app window is the peer column; Debian's archive has it.
command -v chromium >/dev/null || apt-get install -y --no-install-recommends chromium
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" --target zelvani zelvani_bare_window zelvani_bench_trace
exec /usr/bin/python3 "$root/bench/startup_bench.py" --build "$root/build" "$@"
