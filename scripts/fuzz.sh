#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang in build-fuzz/ and runs
# each one for the given number of seconds (default 30) on its committed seed
# corpus plus fresh inputs. New inputs go to a temporary folder, never into
# the repository; a crashing input is kept in build-fuzz/crashes/ and the
# script fails.
#
#   scripts/fuzz.sh [seconds per target] [target ...]
#
# Inputs are capped at ZELVANI_FUZZ_MAX_LEN bytes (default 4096): enough for
# every structure these parsers read, and it keeps the runs fast.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-30}"
shift || true
build="${ZELVANI_FUZZ_BUILD_DIR:-$root/build-fuzz}"
max_len="${ZELVANI_FUZZ_MAX_LEN:-4096}"

CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELVANI_FUZZ=ON -DZELVANI_BUILD_TESTS=OFF -DZELVANI_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target zelvani_fuzz_targets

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
        invoke_message | command_args | config_document) echo "$root/fuzz/json.dict" ;;
    esac
}

# Crash reports name functions and lines when a symbolizer is at hand.
if [ -z "${ASAN_SYMBOLIZER_PATH:-}" ] && symbolizer="$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer)"; then
    export ASAN_SYMBOLIZER_PATH="$symbolizer"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
crashes="$build/crashes"
mkdir -p "$crashes"
failed=()
for target in "${targets[@]}"; do
    mkdir -p "$work/$target"
    options=(-max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048
             -artifact_prefix="$crashes/$target-" -print_final_stats=1)
    dictionary="$(dictionary_of "$target")"
    [ -n "$dictionary" ] && options+=(-dict="$dictionary")
    echo "== fuzz_$target: ${seconds}s"
    # The first folder receives new inputs; the committed corpus is only read.
    if ! "$build/fuzz/fuzz_$target" "${options[@]}" "$work/$target" "$root/fuzz/corpus/$target" \
            >"$work/$target.log" 2>&1; then
        cat "$work/$target.log"
        failed+=("$target")
    else
        grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+.*DONE)' "$work/$target.log" || true
    fi
done

if ((${#failed[@]})); then
    echo "fuzzing failed for: ${failed[*]} (inputs in $crashes)" >&2
    exit 1
fi
