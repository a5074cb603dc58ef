#!/usr/bin/env bash
# Prints, for each header given (default: the store's and the board's most included ones), what
# touching it costs an up-to-date build: the objects compiled again, the programs linked again, and
# the seconds it took, with the compiler cache off so that every object is really compiled.
#   scripts/header-rebuild-times.sh [--build DIR] [HEADER...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
if [ "${1:-}" = --build ]; then build=$2; shift 2; fi
headers=("$@")
if [ ${#headers[@]} -eq 0 ]; then
  headers=(store/DbText.h store/Rows.h store/Connection.h store/Query.h store/CallsTable.h
           board/TileBoard.h board/CallWorkflow.h station/Station.h ui/MainWindow.h)
fi
export CCACHE_DISABLE=1
cmake --build "$build" -j2 >/dev/null
printf '%-34s %8s %6s %9s\n' header objects links seconds
for header in "${headers[@]}"; do
  touch "$header"
  log=$(mktemp)
  start=$(date +%s%N)
  cmake --build "$build" -j2 >"$log" 2>&1
  end=$(date +%s%N)
  tenths=$(((end - start) / 100000000))
  printf '%-34s %8d %6d %7d.%d\n' "$header" "$(grep -c 'Building CXX' "$log" || true)" \
    "$(grep -c 'Linking CXX' "$log" || true)" $((tenths / 10)) $((tenths % 10))
  rm -f "$log"
done
