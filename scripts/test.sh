#!/usr/bin/env bash
# Installs what Zelvani needs, builds everything and runs every test: the
# unit tests, then the end-to-end tests against the real binary under Xvfb.
# Then the same code again under AddressSanitizer and UndefinedBehaviorSanitizer,
# and a short run of every fuzz target.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build"
ctest --test-dir "$root/build" --output-on-failure --timeout 900 -j2

"$root/scripts/sanitize.sh"
"$root/scripts/fuzz.sh" 30
