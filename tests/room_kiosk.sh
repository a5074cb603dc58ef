#!/usr/bin/env bash
# The waiting-room screen as a kiosk: the built appel-salle on a virtual X screen fills the whole
# screen, with no window manager at all (a mini-PC that starts straight into it) and under a
# small one (openbox), and keeps that size with a desk name of 68 characters. No database: the
# room shows why in its top band. Everything started here is stopped on the way out.
# Usage: room_kiosk.sh <appel-salle executable>
set -euo pipefail
room=$(realpath "$1")

work=$(mktemp -d)
# shellcheck source=tests/started_processes.sh
. "$(dirname "$0")/started_processes.sh"
trap 'stop_started; rm -rf "$work"' EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "room_kiosk: $*" >&2
    [ -f "$work/room.log" ] && sed 's/^/room_kiosk: appel-salle: /' "$work/room.log" >&2
    exit 1
}

mkdir -p "$work/config/appel" "$work/room"
printf '[room]\nlabName=Salle de prélèvements du rez-de-chaussée, bureau du fond à gauche 2\n' \
    >"$work/config/appel/appel.ini"

# The room's window geometry as "WIDTHxHEIGHT+X+Y".
geometry() {
    local WINDOW X Y WIDTH HEIGHT SCREEN
    eval "$(xdotool getwindowgeometry --shell "$(head -1 "$work/window")")"
    echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}
fills() { [ "$(geometry)" = "$1+0+0" ]; }

# One run: a screen of that size, with or without openbox.
run() {
    local size=$1 manager=$2
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
    pids+=($!)
    poll 100 test -s "$work/display" || fail "Xvfb ne démarre pas"
    export DISPLAY=":$(cat "$work/display")"
    : >"$work/display"
    if [ "$manager" = openbox ]; then
        openbox --sm-disable >/dev/null 2>&1 &
        pids+=($!)
        poll 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
            fail "openbox ne démarre pas"
    fi
    (cd "$work/room" && exec env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$work/config" \
        XDG_RUNTIME_DIR="$work" "$room") >"$work/room.log" 2>&1 &
    pids+=($!)
    poll 150 xdotool search --onlyvisible --name "Salle d'attente" >"$work/window" ||
        fail "pas de fenêtre de salle ($manager, $size)"
    poll 50 fills "$size" || fail "la salle n'occupe pas l'écran ($manager, $size) : $(geometry)"
    # And stays so once drawn, with its notice and the lab's long name.
    sleep 1
    fills "$size" || fail "la salle a changé de taille ($manager, $size) : $(geometry)"
    stop_started
}

for manager in none openbox; do
    run 1920x1080 "$manager"
    run 1280x800 "$manager"
done
echo "room_kiosk: the room fills 1920x1080 and 1280x800, without and with openbox"
