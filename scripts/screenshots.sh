#!/usr/bin/env bash
# Makes the pictures of docs/installation.md from the real windows: the built station on a
# virtual screen, on the demo database, clicked by xdotool. Writes docs/images/*.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" appel calllist >/dev/null
appel="$root/build/app/appel"
out="$root/docs/images"
mkdir -p "$out"

work=$(mktemp -d)
pids=()
station=
cleanup() {
    local pid
    for pid in $station "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM
mkdir -m 0700 "$work/runtime"

# Starts the station in folder $1 (its Ch.txt, if any, is there) and waits for its start.
start_station() {
    (cd "$1" && exec env TMPDIR="$work" XDG_RUNTIME_DIR="$work/runtime" \
        ALSA_CONFIG_PATH="$work/alsa.conf" "$appel") >/dev/null 2>&1 &
    station=$!
    sleep "${2:-4}"
}
stop_station() {
    kill "$station"
    wait "$station" 2>/dev/null || true
    station=
}
# shoot <name> [geometry] [scale]: the screen, or a part of it, into docs/images/<name>.png.
shoot() {
    import -window root -crop "${2:-1280x800+0+0}" +repage -resize "${3:-100%}" \
        "$out/$1.png"
}
click() {
    xdotool mousemove "$1" "$2" click 1
    sleep "${3:-1}"
}

# The sound goes nowhere.
echo 'pcm.!default { type null }' >"$work/alsa.conf"

# The main window (954 x 606 at the top left: there is no window manager) on the demo database.
mkdir "$work/demo"
"$root/build/tools/calllist" demo "$work/demo/demo.fdb"
printf 'Poste démo\r\nAccueil 1\r\n\r\n%s\r\n' "$work/demo/demo.fdb" >"$work/demo/Ch.txt"
start_station "$work/demo"
window=954x606+0+0
shoot poste-liste "$window"
click 150 70
shoot poste-analyses "$window"
# The review window, then back by its "Retour" button.
click 913 250 2
shoot fenetre-liste-tirvos "$window"
click 100 38
# A call, then the public display.
click 805 70 3
click 913 350 2
shoot ecran-public 1280x800+0+0 50%
stop_station

# What the status bar says when the station file or the database cannot be used.
statusbar=954x22+0+584
mkdir "$work/empty" "$work/noserver"
start_station "$work/empty"
shoot message-sans-ch-txt "$statusbar"
stop_station
printf 'Poste démo\r\nAccueil 1\r\n\r\n%s\r\n' "127.0.0.1/3059:/srv/appel/appel.fdb" \
    >"$work/noserver/Ch.txt"
start_station "$work/noserver" 6
shoot message-serveur-injoignable "$statusbar"
stop_station
echo "Images écrites dans $out"
