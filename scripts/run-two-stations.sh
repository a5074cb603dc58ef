#!/usr/bin/env bash
# Two stations and the call-list feeder side by side on the demo database, on a Firebird server
# on this machine: each station's board follows the other's calls and the feeder's visits with no
# key pressed. Installs what is missing, builds, starts the server if none answers, makes the demo
# database (with its change trigger) in /tmp/appel-demo, and starts everything from demo-two/.
# Stops when both stations are closed, or after --seconds N.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=0
if [ "${1:-}" = --seconds ]; then
    seconds=$2
fi
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" appel calllist
"$root/scripts/firebird-server.sh" start

# The server's own user must reach the database file.
base=/tmp/appel-demo
mkdir -p "$base"
chmod 0777 "$base"
database="127.0.0.1:$base/demo.fdb"
calllist="$root/build/tools/calllist"
"$calllist" demo "$database"
"$calllist" trigger-install "$database"

demo="$root/demo-two"
for n in 1 2; do
    mkdir -p "$demo/poste$n"
    printf 'Poste d%sappel - démonstration\r\nAccueil %s\r\n\r\n%s\r\n' "'" "$n" "$database" \
        >"$demo/poste$n/Ch.txt"
    # One station per program name: the single-instance guard is keyed by it.
    cp -f "$root/build/app/appel" "$demo/poste$n/appel-poste$n"
done

pids=()
feeder=
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    # The Firebird client library catches SIGTERM in the feeder; its rows are committed one by
    # one, so nothing is lost when it is killed outright.
    if [ -n "$feeder" ]; then
        sleep 1
        kill -KILL "$feeder" 2>/dev/null || true
    fi
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Pas d'écran : les postes tournent sur un écran virtuel (:96), capture dans demo-two/screenshot.png"
    Xvfb :96 -screen 0 1920x800x24 >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY=:96
    sleep 1
    (sleep 12 && import -window root "$demo/screenshot.png" 2>/dev/null) &
fi

(cd "$demo/poste1" && exec ./appel-poste1) &
station1=$!
(cd "$demo/poste2" && exec ./appel-poste2) &
station2=$!
pids+=("$station1" "$station2")
# Side by side rather than one over the other (best effort: a window manager may decide).
(
    sleep 4
    xdotool search --onlyvisible --pid "$station1" 2>/dev/null | head -1 |
        xargs -r -I{} xdotool windowmove {} 0 0
    xdotool search --onlyvisible --pid "$station2" 2>/dev/null | head -1 |
        xargs -r -I{} xdotool windowmove {} 960 0
) || true &
"$calllist" feed "$database" --every 20 &
feeder=$!
pids+=("$feeder")
echo "Deux postes et l'alimentation de la liste tournent sur $database (Ctrl-C pour arrêter)."

if [ "$seconds" -gt 0 ]; then
    sleep "$seconds"
else
    wait "$station1" "$station2" || true
fi
