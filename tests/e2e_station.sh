#!/usr/bin/env bash
# End to end on a real X server: the built station runs as a process on a virtual screen, on an
# embedded database of two waiting patients of today. Real clicks on the patient tile of ticket
# 305 and on its COAG analysis tile; then the sound heard through ALSA, the row served in the
# database and the number on the public display are checked. Everything started here is stopped
# on the way out, also on failure.
# Usage: e2e_station.sh <appel executable> <tests/data folder> <voice clips folder>
set -euo pipefail
appel=$(realpath "$1")
data=$(realpath "$2")
voice=$(realpath "$3")

work=$(mktemp -d)
# shellcheck source=tests/started_processes.sh
. "$(dirname "$0")/started_processes.sh"
cleanup() {
    stop_started
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "e2e: $*" >&2
    [ -f "$work/appel.log" ] && sed 's/^/e2e: station: /' "$work/appel.log" >&2
    exit 1
}

# The colour of one pixel of the screen, as "r,g,b".
pixel() {
    import -window root -crop "1x1+$1+$2" +repage -depth 8 txt:- 2>/dev/null |
        sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -1
}
pixel_is() { [ "$(pixel "$1" "$2")" = "$3" ]; }
pixel_is_not() { [ "$(pixel "$1" "$2")" != "$3" ]; }

# A child that has ended stays a zombie until it is waited for.
ended() { [ ! -r "/proc/$1/stat" ] || [ "$(awk '{print $3}' "/proc/$1/stat")" = Z ]; }

# The samples of a WAVE file: the bytes of its "data" chunk.
wave_samples() {
    local offset size
    offset=$(grep -obUa data "$1" | head -1 | cut -d: -f1)
    size=$(od -An -tu4 -j $((offset + 4)) -N4 "$1" | tr -d ' ')
    tail -c +$((offset + 9)) "$1" | head -c "$size"
}

# The database, with today's two patients.
database="$work/calls.fdb"
cat >"$work/make.sql" <<EOF
create database '$database' default character set UTF8;
input '$data/calllist_table.sql';
input '$data/today_two_patients.sql';
commit;
EOF
isql-fb -user SYSDBA -q -ch UTF8 -i "$work/make.sql" >/dev/null || fail "base non créée"
printf 'Essai\r\nPoste E2E\r\n\r\n%s\r\n' "$database" >"$work/Ch.txt"

# Everything the station plays goes to a file.
printf 'pcm.!default { type file; slave.pcm { type null }; file "|cat >> %s"; format "raw" }\n' \
    "$work/capture.raw" >"$work/alsa.conf"

# A virtual screen on a free display number, reported when it is ready.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
poll 100 test -s "$work/display" || fail "Xvfb ne démarre pas"
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM

# The station's single-instance socket lives in TMPDIR: a folder of its own keeps this run apart
# from any other station of the same user.
mkdir -m 0700 "$work/runtime"
(cd "$work" && exec env ALSA_CONFIG_PATH="$work/alsa.conf" TMPDIR="$work" \
    XDG_RUNTIME_DIR="$work/runtime" "$appel") \
    >"$work/appel.log" 2>&1 &
pids+=($!)

# The main window is centred on the screen: find where it is, then click at known points of its
# layout: the first patient tile at (150,70) in its light blue, the second analysis tile (COAG)
# at (805,135) (its colour is read left of its text, at (745,150)), "2eme Ecran" at (913,350).
poll 150 xdotool search --name "Laboratoire d'analyses" >"$work/window" ||
    fail "pas de fenêtre principale"
window_origin() {
    eval "$(xdotool getwindowgeometry --shell "$(head -1 "$work/window")")"
    origin_x=$X
    origin_y=$Y
}
window_origin
at() { echo $((origin_x + $1)) $((origin_y + $2)); }
patient_blue=135,206,250
poll 150 pixel_is $(at 20 60) "$patient_blue" || fail "pas de tuile patient à l'écran"
xdotool mousemove $(at 150 70) click 1
poll 50 pixel_is $(at 745 150) 0,255,0 || fail "la tuile d'analyse COAG ne s'affiche pas"
xdotool mousemove $(at 805 135) click 1
# The call is over when the board is rebuilt: the patient selected again with HÉMATO alone.
poll 100 pixel_is_not $(at 745 150) 0,255,0 || fail "l'appel ne finit pas"
xdotool mousemove $(at 913 350) click 1
number_yellow=255,242,6
poll 50 pixel_is 640 310 "$number_yellow" || fail "l'écran public ne montre pas de numéro"
import -window root "$work/display.png"
# The public display carries no title for a window manager to show (Qt names an untitled window
# after the program).
for id in $(xdotool search --onlyvisible --class appel); do
    names=$(xprop -id "$id" _NET_WM_NAME WM_NAME)
    [[ $names == *Laboratoire* ]] && continue
    ! grep -q '= "' <<<"$names" || fail "l'écran public a un titre : $(tr '\n' ' ' <<<"$names")"
done

# The number: the display's yellow pixels, against 305 drawn in the display's face. Neighbours
# such as 306, 385 or 350 differ in more than 8 % of the pixels; the right one in about 1 %.
convert "$work/display.png" -fill black -fuzz 12% +opaque "rgb($number_yellow)" \
    -fill white -opaque "rgb($number_yellow)" -trim +repage "$work/number.png"
size=$(identify -format '%wx%h' "$work/number.png")
convert -background black -fill white -font /usr/share/wine/fonts/tahoma.ttf -pointsize 280 \
    label:305 -threshold 50% -trim +repage -resize "$size!" -threshold 50% "$work/expected.png"
differing=$(compare -metric AE -fuzz 10% "$work/number.png" "$work/expected.png" null: 2>&1 || true)
area=$((${size%x*} * ${size#*x}))
[ "${differing%.*}" -lt $((area * 3 / 100)) ] ||
    fail "le numéro affiché n'est pas 305 ($differing pixels sur $area diffèrent)"

# The station ends on SIGTERM like on "Quitter"; the embedded database is then free to read.
kill "${pids[1]}"
poll 100 ended "${pids[1]}" || fail "le poste ne s'arrête pas"
wait "${pids[1]}" 2>/dev/null || true

# The sound: "TADKIRA", "FA300", "WA", "FA5", sample for sample.
for clip in TADKIRA FA300 WA FA5; do
    wave_samples "$voice/$clip.wav"
done >"$work/expected.raw"
cmp -s "$work/capture.raw" "$work/expected.raw" ||
    fail "le son entendu n'est pas « 305 » ($(stat -c %s "$work/capture.raw") octets au lieu de $(stat -c %s "$work/expected.raw"))"

# The database: COAG of ticket 305 served, the others still waiting.
echo "select NUM_PAS || ' ' || TYPE_PARA || ' ' || coalesce(VALIDE, '-') from LISTE_TIRVO order by NUM_TIRVO;" |
    isql-fb -user SYSDBA -q -ch UTF8 "$database" | sed -n 's/^\(305\|12\) /&/p' | sed 's/ *$//' \
    >"$work/rows.txt"
printf '305 HÉMATO -\n305 COAG True\n12 SÉROLOGIE -\n' | cmp -s - "$work/rows.txt" ||
    fail "la base n'a pas la ligne attendue servie : $(tr '\n' ';' <"$work/rows.txt")"
echo "e2e: appel, son, base et écran public vérifiés"
