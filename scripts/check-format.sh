#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the project is not as clang-format leaves it with
# the project's .clang-format. The format is clang-format 14's (Debian 12): another version may
# lay out a few constructs differently.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format) ||
    { echo "check-format: clang-format is missing (scripts/install-deps.sh)" >&2; exit 2; }
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find . -path ./build -prune -o -path ./build-asan -prune -o \
        -path ./build-package -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
# Each change it would make is a warning "FILE:LINE:COLUMN: warning: code should be
# clang-formatted".
unformatted=$("$format" --dry-run "${files[@]}" 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
    echo "not clang-formatted (run clang-format -i on them):" >&2
    echo "$unformatted" >&2
    exit 1
fi
