#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz/ and runs them.
#
#   scripts/fuzz.sh [target ...]
#       Regression, as the test command runs it: every target replays its
#       committed corpus (fuzz/corpus/<target>/, which holds every crash
#       input ever found), then runs a fixed number of fresh inputs from a
#       fixed seed. The same commit gives the same inputs, and so the same
#       result, on every machine, however fast.
#
#   scripts/fuzz.sh --explore <seconds per target> [target ...]
#       Exploration, run by hand: random seeds for the given time per target,
#       growing a working corpus in build-fuzz/explore/<target>/ from one run
#       to the next. A crashing, leaking or hanging input is written to
#       build-fuzz/findings/ and the script fails at the end; copy each one
#       into fuzz/corpus/<target>/ under a name that says what it shows.
#
#   scripts/fuzz.sh --build-only
#       Builds the targets and runs nothing.
#
# Inputs are capped at ZELVANI_FUZZ_MAX_LEN bytes (default 4096): enough for
# every structure these parsers read, and it keeps the runs fast. The
# regression's fresh inputs per target are ZELVANI_FUZZ_RUNS (default 100000).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode=regression
if [ "${1:-}" = "--build-only" ]; then
    mode=build
    shift
elif [ "${1:-}" = "--explore" ]; then
    mode=explore
    seconds="${2:?--explore needs a number of seconds per target}"
    shift 2
fi
build="${ZELVANI_FUZZ_BUILD_DIR:-$root/build-fuzz}"
max_len="${ZELVANI_FUZZ_MAX_LEN:-4096}"
runs="${ZELVANI_FUZZ_RUNS:-100000}"

CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELVANI_FUZZ=ON -DZELVANI_BUILD_TESTS=OFF -DZELVANI_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target zelvani_fuzz_targets
[ "$mode" = build ] && exit 0

targets=("$@")
if ((${#targets[@]} == 0)); then
    for corpus in "$root"/fuzz/corpus/*/; do
        targets+=("$(basename "$corpus")")
    done
fi

dictionary_of() {
    case "$1" in
        url | local_content) echo "$root/fuzz/url.dict" ;;
        url_pattern) echo "$root/fuzz/url_pattern.dict" ;;
        invoke_message | command_args | config_document | json_reader) echo "$root/fuzz/json.dict" ;;
    esac
}

# Crash reports name functions and lines when a symbolizer is at hand.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && symbolizer="$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer)"; then
    export ASAN_SYMBOLIZER_PATH="$symbolizer"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ "$mode" = regression ]; then
    artifacts="$build/crashes"
else
    artifacts="$build/findings"
fi
mkdir -p "$artifacts"
# Fuzzes one target; its output goes to $work/<target>.log, its verdict to
# $work/<target>.status.
fuzz_target() {
    local target="$1" corpus="$root/fuzz/corpus/$1" dictionary fresh
    local options=(-max_len="$max_len" -rss_limit_mb=2048 -artifact_prefix="$artifacts/$target-" -print_final_stats=1)
    dictionary="$(dictionary_of "$target")"
    [ -n "$dictionary" ] && options+=(-dict="$dictionary")
    if [ "$mode" = regression ]; then
        # The committed inputs go in by name, in one sorted list, so the file
        # system's listing order cannot change what runs. Only the run count
        # bounds the fresh inputs, the output folder is never read back on a
        # timer (-reload=0), and the timeout is wide enough that a loaded
        # machine cannot trip it.
        find "$corpus" -type f | LC_ALL=C sort | paste -sd, - >"$work/$target.seeds"
        options+=(-seed=1 -runs="$runs" -reload=0 -timeout=120 -seed_inputs=@"$work/$target.seeds")
        fresh="$work/$target"
    else
        options+=(-max_total_time="$seconds" -timeout=10)
        fresh="$build/explore/$target"
    fi
    mkdir -p "$fresh"
    # The first folder receives new inputs; the committed corpus is only read.
    local inputs=("$fresh")
    [ "$mode" = explore ] && inputs+=("$corpus")
    # Without address-space randomisation the same seed takes the same path;
    # with it, where memory lands changes from run to run, and some of the
    # coverage the fuzzer steers by changes with it.
    local launcher=()
    [ "$mode" = regression ] && launcher=(setarch "$(uname -m)" --addr-no-randomize)
    local status=0
    "${launcher[@]}" "$build/fuzz/fuzz_$target" "${options[@]}" "${inputs[@]}" >"$work/$target.log" 2>&1 || status=$?
    echo "$status" >"$work/$target.status"
}

for target in "${targets[@]}"; do
    [ -d "$root/fuzz/corpus/$target" ] || { echo "no corpus folder for fuzz target $target" >&2; exit 2; }
done
# Each target runs alone in its own process, so running one per core changes
# no input any of them sees; the reports follow in the targets' order.
cores="$(nproc)"
for target in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= cores)); do
        wait -n || true
    done
    fuzz_target "$target" &
done
wait

failed=()
for target in "${targets[@]}"; do
    if [ "$mode" = regression ]; then
        echo "== fuzz_$target: $(find "$root/fuzz/corpus/$target" -type f | wc -l) corpus inputs, then $runs fresh from seed 1"
    else
        echo "== fuzz_$target: explored for ${seconds}s"
    fi
    if [ "$(cat "$work/$target.status" 2>/dev/null)" != 0 ]; then
        cat "$work/$target.log"
        failed+=("$target")
    else
        grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+.*DONE)' "$work/$target.log" || true
    fi
done

if ((${#failed[@]})); then
    echo "fuzzing failed for: ${failed[*]} (inputs in $artifacts)" >&2
    exit 1
fi
