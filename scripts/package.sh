#!/usr/bin/env bash
# Builds the Debian package the way Debian builds packages: compiler and
# linker flags come from dpkg-buildflags (with every hardening feature on),
# in a build tree of its own, then CPack writes the .deb.
#
#   scripts/package.sh [build-dir [output-dir]]   # defaults: build-deb, build-deb
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-deb}"
output="${2:-$build}"

# dpkg-buildflags maps the source tree to "." in debug information, from
# the folder it runs in.
cd "$root"
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
# As debhelper does for CMake: the preprocessor flags go with the compiler's,
# since CMake reads only CFLAGS, CXXFLAGS and LDFLAGS from the environment.
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS

# Build type None: the flags above alone decide optimisation and debug info.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
      -DZELVANI_BUILD_TESTS=OFF -DZELVANI_BUILD_BENCHMARKS=OFF
cmake --build "$build"
cpack --config "$build/CPackConfig.cmake" -B "$output"
