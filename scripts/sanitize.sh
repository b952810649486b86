#!/usr/bin/env bash
# Builds Zelvani with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ and runs, under them, the unit and integration tests (the latter
# start servers, buses, node and the build tools) and the road from the start page through the web app
# and every command in the real window. The shell is instrumented; the web
# engine's own processes are not. Every report goes to a file, and any report
# fails the run, whatever the tests themselves said.
#
#   scripts/sanitize.sh [--build-only]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZELVANI_SANITIZE_BUILD_DIR:-$root/build-asan}"

# -O1 and line tables only: what the sanitizers need for exact reports with
# file and line, at a good part less compile time than -O2 with full debug
# information.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DZELVANI_SANITIZE=ON -DZELVANI_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build"
[ "${1:-}" = "--build-only" ] && exit 0

reports="$(mktemp -d)"
trap 'rm -rf "$reports"' EXIT
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1"

status=0
ctest --test-dir "$build" --output-on-failure --timeout 900 -j2 -L '^(unit|integration)$' || status=$?
ctest --test-dir "$build" --output-on-failure --timeout 900 -R '^e2e_desktop$' || status=$?

if compgen -G "$reports/*" >/dev/null; then
    echo "sanitizer reports:" >&2
    for report in "$reports"/*; do
        echo "== $report" >&2
        cat "$report" >&2
    done
    status=1
fi
exit "$status"
