#!/usr/bin/env bash
# Installs what Zelvani needs, checks the formatting, builds everything with
# warnings as errors and runs every test: the unit and integration tests, then
# the end-to-end tests against the real binary under Xvfb.
# Then the same code again under AddressSanitizer and UndefinedBehaviorSanitizer,
# and every fuzz target's fixed regression run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Each step says how long it took, so where the time goes is in every log.
started=$SECONDS
step() {
    echo "== test command: $1 took $((SECONDS - started)) s (at $SECONDS s)"
    started=$SECONDS
}

"$root/scripts/setup.sh"
# The OpenID Connect provider the sign-in tests run (tests/e2e/oidc): a test
# tool, installed here from its lock file, never by the run command and
# never shipped.
npm ci --prefix "$root/tests/e2e/oidc" --no-audit --no-fund
step "set-up"
"$root/scripts/check_format.sh"
step "format check"
# Warnings are on in every build; here, where every change must pass, they
# also stop it. The tree is built with Debian's flags, as the package is, so
# the packaging test packs the very binary the tests ran instead of
# compiling everything again.
(cd "$root" && . scripts/debian_flags.sh &&
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
cmake --build "$root/build"
step "build"

# The end-to-end tests spend much of their time waiting for the engine and
# the servers; the sanitizer and fuzz trees are built meanwhile at the lowest
# priority, so they take only the time the tests leave. Their output is kept
# in a file: should they fail, building them again below shows why.
builder_log="$root/build/other-trees.log"
(nice -n 19 "$root/scripts/sanitize.sh" --build-only && nice -n 19 "$root/scripts/fuzz.sh" --build-only) \
    >"$builder_log" 2>&1 &
builder=$!
tests_status=0
ctest --test-dir "$root/build" --output-on-failure --timeout 900 -j2 || tests_status=$?
wait "$builder" || true
step "tests (with the other trees built alongside)"
[ "$tests_status" = 0 ] || exit "$tests_status"

"$root/scripts/sanitize.sh"
step "sanitizer tests"
"$root/scripts/fuzz.sh"
step "fuzz regression"
