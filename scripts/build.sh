#!/usr/bin/env bash
# Configures (once) and builds the given targets, or everything, in build/. With --asan as the
# first argument, in build-asan/ with AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = --asan ]; then
    shift
    build=$root/build-asan
    # -O1 and line tables only: a quicker build whose reports still name file and line.
    options+=(-DAPPEL_SANITIZERS=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1")
fi
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
fi
if [ $# -gt 0 ]; then
    cmake --build "$build" -j2 --target "$@"
else
    cmake --build "$build" -j2
fi
