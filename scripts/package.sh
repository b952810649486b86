#!/usr/bin/env bash
# Builds the Debian package the way Debian builds packages: compiler and
# linker flags come from dpkg-buildflags (with every hardening feature on),
# build type None, then CPack writes the .deb.
#
#   scripts/package.sh [build-dir [output-dir]]   # defaults: build-deb, build-deb
#       Configures and builds build-dir for the package, then packs it.
#   scripts/package.sh --from-tree tree [output-dir]
#       Packs `tree` as it is when it was configured with exactly those flags
#       (the test command's tree is), so the package is what the tests ran,
#       without compiling everything again; any other tree gets a package
#       tree of its own in tree/package-build, which leaves `tree` untouched.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
# shellcheck source=debian_flags.sh
. "$root/scripts/debian_flags.sh"

cache_value() {
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt" 2>/dev/null
}

if [ "${1:-}" = "--from-tree" ]; then
    tree="${2:?--from-tree needs the build tree}"
    output="${3:-$tree}"
    if [ "$(cache_value "$tree" CMAKE_CXX_FLAGS)" = "$CXXFLAGS" ] &&
        [ "$(cache_value "$tree" CMAKE_EXE_LINKER_FLAGS)" = "$LDFLAGS" ] &&
        [ "$(cache_value "$tree" CMAKE_BUILD_TYPE)" = "None" ]; then
        # Already built by the test command; only the install step's
        # dependencies are checked again.
        cmake --build "$tree" --target zelvani
        cpack --config "$tree/CPackConfig.cmake" -B "$output"
        exit 0
    fi
    exec "$root/scripts/package.sh" "$tree/package-build" "$output"
fi

build="${1:-$root/build-deb}"
output="${2:-$build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
      -DZELVANI_BUILD_TESTS=OFF -DZELVANI_BUILD_BENCHMARKS=OFF
cmake --build "$build"
cpack --config "$build/CPackConfig.cmake" -B "$output"
