#!/usr/bin/env bash
# Installs every Debian 12 package Zelvani needs to build, run and test.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
    # build
    build-essential cmake ninja-build pkg-config
    # the format check of the test command (this exact version: another
    # formats a few constructs differently)
    clang-format-14
    # the shell itself
    libgtk-3-dev libwebkit2gtk-4.1-dev libcurl4-openssl-dev libssl-dev
    nlohmann-json3-dev libsimdjson-dev libbrotli-dev libicu-dev ca-certificates
    # spell-checking: which dictionaries the engine's spelling library has,
    # the Dutch one (the package recommends it), and an English one for the
    # end-to-end test of a user's own language
    libenchant-2-dev hunspell-nl hunspell-en-us
    # unit tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # fuzzing the parsers: clang, its libFuzzer and its sanitizer and fuzzer
    # runtimes (g++ has no fuzzing engine; clang only recommends the runtimes)
    clang-16 libfuzzer-16-dev libclang-rt-16-dev
    # test certificates for the server check (tests/data/tls/regenerate.sh)
    openssl
    # end-to-end tests: a real X server, window queries, input, screenshots, a session bus
    xvfb xauth x11-utils python3 python3-xlib python3-dbusmock python3-gi dbus dbus-x11
    # a notification server that never answers (tests/data/dbus/hung_notification_server.py)
    python3-dbus
    # a window manager, for focus and minimising as on a desktop
    metacity
    # the download bar as a screen reader sees it: the accessibility bus and
    # its client library (with python3-gi)
    at-spi2-core gir1.2-atspi-2.0
    # a Wayland compositor with a headless backend, for the road under Wayland
    weston
    # the launcher and D-Bus filter of the engine's web-process sandbox (the
    # engine's package depends on them; named here because the shell probes
    # the launcher itself)
    bubblewrap xdg-dbus-proxy
    # running the page scripts outside the web view in unit tests
    nodejs
    # icon artwork
    python3-cairo
    # desktop integration and the Debian package: shared-library dependencies,
    # ELF detection for CPack, and the validators of desktop entries, AppStream
    # metainfo and packages
    dpkg-dev file desktop-file-utils appstream lintian
    # hardening-check, run on the installed and the packaged executable
    devscripts
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update
    $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The sign-in tests' provider is installed with npm. Some builds of nodejs
# bring npm along; Debian's own does not, and its npm package must not be
# put over one that came with nodejs.
if ! command -v npm >/dev/null; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends npm
fi
