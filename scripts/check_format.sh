#!/usr/bin/env bash
# Fails when a C or C++ file of ours strays from .clang-format, and prints the
# difference. With --fix, rewrites the files instead. Vendored and generated
# files are not ours to format; there are none under the folders listed here
# (the .cpp.in templates carry CMake placeholders and stay as written).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
formatter="${CLANG_FORMAT:-clang-format-14}"

mapfile -d '' files < <(find src tests bench fuzz tools demo \
    \( -name '*.cpp' -o -name '*.h' \) -type f -print0 | sort -z)

if [ "${1:-}" = "--fix" ]; then
    "$formatter" -i --style=file "${files[@]}"
    exit 0
fi

status=0
for file in "${files[@]}"; do
    if ! "$formatter" --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" - ; then
        status=1
    fi
done
if [ "$status" -ne 0 ]; then
    echo "Some files are not formatted; scripts/check_format.sh --fix formats them." >&2
fi
exit "$status"
