#!/usr/bin/env bash
# Configures (once) and builds the given targets, or everything, in build/. Options, before the
# targets:
#   --asan    in build-asan/, with AddressSanitizer and UndefinedBehaviorSanitizer;
#   --werror  compiler warnings fail the build (what .ci/run asks); without it they are shown
#             only, and a build configured with it goes back to showing them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
werror=OFF
while [ $# -gt 0 ]; do
    case "$1" in
    --asan)
        build=$root/build-asan
        # -O1 and line tables only: a quicker build whose reports still name file and line.
        options+=(-DAPPEL_SANITIZERS=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1")
        shift
        ;;
    --werror)
        werror=ON
        shift
        ;;
    *) break ;;
    esac
done
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja "${options[@]}" -DAPPEL_WERROR=$werror >/dev/null
elif ! grep -qx "APPEL_WERROR:BOOL=$werror" "$build/CMakeCache.txt"; then
    cmake "$build" -DAPPEL_WERROR=$werror >/dev/null
fi
if [ $# -gt 0 ]; then
    cmake --build "$build" -j2 --target "$@"
else
    cmake --build "$build" -j2
fi
