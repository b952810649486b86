#!/usr/bin/env bash
# Installs what Zelvani needs, builds it and starts it. Without ZELVANI_SERVER
# it also starts the demo server on a free loopback port and points the shell
# at it; the demo server stops when the shell does.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build"

# Runs one step; when it fails, says which one and what to try, instead of
# leaving the user with a bare exit status.
step() {
    local what="$1" hint="$2"
    shift 2
    local status=0
    "$@" || status=$?
    if ((status != 0)); then
        printf '\nrun.sh: %s failed (exit status %d): %s\n' "$what" "$status" "$*" >&2
        printf 'run.sh: %s\n' "$hint" >&2
        exit "$status"
    fi
}

step "installing the Debian packages" \
    "see the apt-get messages above; the script needs root or sudo and access to Debian's archive." \
    "$root/scripts/setup.sh"
step "configuring the build" \
    "see CMake's messages above; a missing package is the usual cause: run scripts/setup.sh again, or remove $build and retry." \
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
step "building" \
    "see the compiler's messages above; if the build tree is stale, remove $build and run this script again." \
    cmake --build "$build" --target zelvani zelvani-demo-server

# Runs the shell; a failure to start (status 101) gets a hint, since the
# shell's own message names only the cause.
run_shell() {
    local status=0
    "$build/zelvani" || status=$?
    if ((status == 101)); then
        echo "run.sh: Zelvani could not start (exit status 101, message above); it needs a graphical session: check DISPLAY or WAYLAND_DISPLAY." >&2
    elif ((status != 0)); then
        echo "run.sh: Zelvani ended with exit status $status." >&2
    fi
    return "$status"
}

if [[ -n "${ZELVANI_SERVER+set}" ]]; then
    echo "run.sh: using the server in ZELVANI_SERVER: $ZELVANI_SERVER" >&2
    run_shell
    exit
fi

# The demo server prints its address as its first line once it listens; a
# pipe lets us wait for exactly that instead of guessing a delay.
work="$(mktemp -d)"
demo_pid=""
stop_demo() {
    if [[ -n "$demo_pid" ]] && kill -0 "$demo_pid" 2>/dev/null; then
        kill "$demo_pid" 2>/dev/null || true
        wait "$demo_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap stop_demo EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkfifo "$work/address"
"$build/demo/zelvani-demo-server" >"$work/address" &
demo_pid=$!
exec 3<"$work/address"
base=""
if ! read -r -t 30 base <&3 || [[ "$base" != http://127.0.0.1:* ]]; then
    echo "run.sh: starting the demo server failed: it did not report its address (see its message above)." >&2
    echo "run.sh: try building again, or set ZELVANI_SERVER to a Zelvani server of your own." >&2
    exit 1
fi
exec 3<&-

# The server listens before it prints, so one request tells whether it answers.
port="${base##*:}"
if ! exec 4<>"/dev/tcp/127.0.0.1/$port" \
    || ! printf 'GET /api/config HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' >&4 \
    || ! read -r -t 10 status_line <&4 || [[ "$status_line" != "HTTP/1.1 200"* ]]; then
    echo "run.sh: the demo server at $base does not answer /api/config." >&2
    echo "run.sh: check that nothing blocks loopback connections, or set ZELVANI_SERVER to a server of your own." >&2
    exit 1
fi
exec 4<&-

echo "run.sh: demo server at $base; it stops when you close the Zelvani window." >&2
status=0
ZELVANI_SERVER="$base" run_shell || status=$?
exit "$status"
