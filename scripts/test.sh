#!/usr/bin/env bash
# Installs what is missing, builds everything, starts a Firebird server on 127.0.0.1 for the
# several-stations tests, runs every test with CTest, stops what it started (also when
# interrupted). Exits non-zero on any failure. Options, before CTest's:
#   --asan     builds and runs the suite with AddressSanitizer and UndefinedBehaviorSanitizer in
#              build-asan/;
#   --werror   compiler warnings fail the build (scripts/build.sh --werror), as in .ci/run;
#   --port N   the server's port (or FIREBIRD_TEST_PORT; 3050 by default), handed to the tests and
#              benchmarks in FIREBIRD_TEST_PORT, so that the suite runs beside another server.
# Other arguments go to CTest (e.g. -R test_store).
#
# SYSDBA's password: the one in ISC_PASSWORD when given (a server already running with it is
# used as it is), otherwise a new random one for this run (or the one of a server that
# firebird-server.sh started and that still runs), which the tests get through ISC_PASSWORD and
# root keeps in the server's password file (scripts/firebird-server.sh password-file).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
asan=0
build_options=()
port=${FIREBIRD_TEST_PORT:-3050}
while [ $# -gt 0 ]; do
    case "$1" in
    --asan)
        asan=1
        shift
        ;;
    --werror)
        build_options+=(--werror)
        shift
        ;;
    --port)
        [ $# -ge 2 ] || { echo "usage: $0 [--asan] [--werror] [--port N] [ctest arguments]" >&2; exit 2; }
        port=$2
        shift 2
        ;;
    --port=*)
        port=${1#--port=}
        shift
        ;;
    *) break ;;
    esac
done
export FIREBIRD_TEST_PORT=$port
if [ "$asan" = 1 ]; then
    build=$root/build-asan
    build_options=(--asan "${build_options[@]}")
    # Any report fails the test that made it. Leaks inside the Firebird client library and D-Bus
    # (their caches live until the process ends), and the weak-pointer blocks of Qt's accessibility
    # cache, are the only ones suppressed.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0
    export LSAN_OPTIONS=suppressions=$root/scripts/leak-suppressions.txt:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "${build_options[@]}"

server=("$root/scripts/firebird-server.sh" --port "$port")
started=0
stop_server() {
    if [ "$started" = 1 ]; then
        started=0
        "${server[@]}" stop
    fi
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if [ -z "${ISC_PASSWORD:-}" ] ||
    ! ISC_USER=SYSDBA fbsvcmgr "127.0.0.1/$port:service_mgr" info_server_version >/dev/null 2>&1; then
    # A server that firebird-server.sh started earlier and that still runs is used with its
    # password, and left running.
    if ! "${server[@]}" running; then
        started=1
    fi
    "${server[@]}" start
    ISC_PASSWORD=$(cat "$("${server[@]}" password-file)")
fi
export ISC_PASSWORD

ctest --test-dir "$build" --output-on-failure -j2 "$@"
