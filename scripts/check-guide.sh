#!/usr/bin/env bash
# Follows the lab's installation guide, docs/installation.md, word for word on a clean Debian 12
# and checks that a station set up that way connects and calls a ticket, and that the waiting-room
# screen set up by the guide on the same session passes its check, speaks and shows a new call,
# and serves its page with it. Run by a maintainer
# before a release (not by .ci/run); as root on a Debian 12 machine with the built package.
#
#   scripts/check-guide.sh [--fresh] [--deb FILE]
#
#   --fresh     makes the cached Debian 12 root again (build-check-guide/debian-12)
#   --deb FILE  installs this package instead of building one with scripts/package.sh
#
# The guide's commands are its code blocks whose info string names who runs them:
#   ```sh guide-server    as root on the Firebird server
#   ```sh guide-station   as root on each station
#   ```sh guide-session   in the receptionist's own session on a station
#   ```sh guide-room      in the session of the waiting room's PC (here the receptionist's too)
# A block that also says "station-user" needs `appel-calllist create-station-user`; when the
# installed tool has no such command they are skipped and the station connects as SYSDBA
# (CHECK_GUIDE_STATION_USER=yes|no forces the choice). Blocks without a marker (the firewall,
# a change of password) are not run.
#
# Everything the guide does runs in a copy of a cached `debootstrap bookworm` root, inside new
# network, mount and process namespaces: its Firebird server listens on the root's own loopback,
# its package scripts cannot see the host's processes (policy-rc.d refuses every service start)
# and every mount and process it makes ends with the namespaces. Only the download of Debian
# packages into the root's cache runs with the host's network.
# Fixtures that stand in for the lab: the server's name serveur-labo (127.0.0.2 in the root's
# /etc/hosts, so a server that listens on loopback's 127.0.0.1 or ::1 only is not reached), the
# receptionist's account `accueil`, "yes" to apt-get's question, an empty answer to debconf's,
# a `systemctl` that starts and stops fbguard (no systemd in a chroot), and a virtual screen.
set -euo pipefail

# ---------------------------------------------------------------------------------------------
# Inside the root: pid 1 of the new namespaces, chrooted. Runs the guide's blocks, then a
# station, and checks it.
inside() {
    export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
    export HOME=/root LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive
    local check=/check station_password
    station_password=$(cat "$check/station.password")
    fail() {
        echo "check-guide: ÉCHEC : $*" >&2
        exit 1
    }
    step() { echo "check-guide: --- $*"; }
    poll() {
        local tries=$1
        shift
        for _ in $(seq 1 "$tries"); do
            "$@" && return 0
            sleep 0.2
        done
        return 1
    }
    ip link set lo up

    # The receptionist's account, as the lab has it.
    useradd -m -s /bin/bash accueil

    station_user_ready() {
        case "${CHECK_GUIDE_STATION_USER:-}" in
        yes) return 0 ;;
        no) return 1 ;;
        esac
        command -v appel-calllist >/dev/null &&
            [[ $(appel-calllist --help 2>&1) == *create-station-user* ]]
    }
    # SYSDBA's password as Debian keeps it on the server.
    sysdba_password() { (. /etc/firebird/3.0/SYSDBA.password && printf '%s' "$ISC_PASSWORD"); }

    local block tag answer mode=""
    cd /root
    for block in "$check"/blocks/*.sh; do
        tag=$(head -1 "$block" | sed 's/^# //')
        if [[ $tag == *station-user* ]] && ! station_user_ready; then
            step "$(basename "$block") ($tag) SAUTÉ : appel-calllist n'a pas create-station-user"
            mode=sysdba
            continue
        fi
        [[ $tag == *station-user* ]] && mode=${mode:-station-user}
        # What a block reads on its standard input is the password it asks for: the station
        # account's, or SYSDBA's where the station connects as SYSDBA.
        answer=$station_password
        if [[ $tag == guide-session* ]] && ! station_user_ready; then
            answer=$(sysdba_password)
        fi
        step "$(basename "$block") ($tag)"
        sed 's/^/    /' "$block" | tail -n +2
        case "$tag" in
        guide-server* | guide-station*)
            (cd /root && bash -e "$block" <<<"$answer") || fail "bloc $(basename "$block") ($tag)"
            ;;
        guide-session* | guide-room*)
            runuser -l accueil -s /bin/bash -c "bash -e $block" <<<"$answer" ||
                fail "bloc $(basename "$block") ($tag)"
            ;;
        esac
    done
    [ -n "$mode" ] || mode=station-user
    step "mode : $mode"

    step "les documents installés : liens, --help"
    local doc link broken=0
    for doc in /usr/share/doc/appel/*.md; do
        for link in $(grep -oP '\]\(\K[^)#]+(?=\))' "$doc" | grep -v '://'); do
            [ -e "$(dirname "$doc")/$link" ] || {
                echo "lien cassé : $doc -> $link" >&2
                broken=1
            }
        done
    done
    [ "$broken" = 0 ] || fail "des liens des documents installés ne mènent nulle part"
    [[ $(appel --help) == */etc/appel/* ]] || fail "appel --help ne nomme pas /etc/appel/"

    step "le serveur écoute sur toutes les adresses (ss -ltn)"
    ss -ltn
    ss -ltn | grep -Eq '(\*|0\.0\.0\.0|\[::\]):3050 ' || fail "le serveur n'écoute pas 3050 sur toutes les adresses"

    step "outils de la vérification : écran virtuel, clics, captures"
    apt-get install -y -qq --no-install-recommends xvfb xauth xdotool imagemagick >/dev/null

    # SYSDBA's view of the database, from the server side.
    sql() {
        ISC_USER=SYSDBA ISC_PASSWORD=$(sysdba_password) isql-fb -q -ch UTF8 serveur-labo:appel
    }
    local expected_user=SYSDBA
    [ "$mode" = station-user ] && expected_user=$(grep -rhoP '^user=\K.*' /home/accueil/.config/appel/appel.ini | tr a-z A-Z)
    calls_of_station() {
        echo "select 'N=' || count(*) from TIRVO_APPELS where NATURE = 'APPEL' and MOMENT >= current_date;" |
            sql | sed -n 's/^N=//p'
    }
    local calls_before
    calls_before=$(calls_of_station)

    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -ac 3>"$check/display" 2>/dev/null &
    poll 100 test -s "$check/display" || fail "Xvfb ne démarre pas"
    export DISPLAY=":$(cat "$check/display")"
    # The root has no sound card, and a call that cannot be heard is not made: ALSA's null
    # device stands for the desk's speakers.
    echo 'pcm.!default { type null }' >/home/accueil/.asoundrc
    chown accueil: /home/accueil/.asoundrc
    step "le poste démarre dans la session d'accueil (comme par le menu : dossier personnel)"
    runuser -l accueil -s /bin/bash -c "DISPLAY=$DISPLAY exec appel" >"$check/appel.log" 2>&1 &
    local station=$!

    attached() {
        echo "select 'A=' || trim(MON\$USER) || ' ' || trim(MON\$REMOTE_PROCESS) from MON\$ATTACHMENTS where MON\$REMOTE_PROCESS containing 'appel';" |
            sql | sed -n 's/^A=//p' | sed 's/ *$//' >"$check/attachments"
        grep -q "^$expected_user /usr/bin/appel$" "$check/attachments"
    }
    poll 150 attached || {
        cat "$check/appel.log" >&2
        fail "le poste n'est pas connecté en $expected_user ($(tr '\n' ';' <"$check/attachments"))"
    }
    step "poste connecté : $(cat "$check/attachments")"
    # The station registers for the trigger's events: the server listens on its auxiliary port
    # until the station connects there, then keeps that connection.
    poll 50 eval "ss -tan | grep -q ':3051 '" || fail "pas de connexion au port des événements 3051"
    ss -tan | grep ':3051 ' 

    # The board and a call, at the points of the main window's layout the end-to-end test uses:
    # the first patient tile (150,70), the first analysis tile (805,70).
    poll 150 xdotool search --name "Laboratoire d'analyses" >"$check/window" ||
        fail "pas de fenêtre principale"
    eval "$(xdotool getwindowgeometry --shell "$(head -1 "$check/window")")"
    pixel() {
        import -window root -crop "1x1+$((X + $1))+$((Y + $2))" +repage -depth 8 txt:- 2>/dev/null |
            sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -1
    }
    # A patient tile's colour comes from the call list; the empty board is white.
    tile_drawn() {
        local colour
        colour=$(pixel 20 60)
        [ -n "$colour" ] && [ "$colour" != 255,255,255 ]
    }
    poll 150 tile_drawn || {
        import -window root "$check/screenshot.png"
        fail "pas de tuile patient (capture : build-check-guide/root/check/screenshot.png)"
    }
    xdotool mousemove $((X + 150)) $((Y + 70)) click 1
    sleep 1
    xdotool mousemove $((X + 805)) $((Y + 70)) click 1
    called() { [ "$(calls_of_station)" -gt "$calls_before" ]; }
    poll 100 called || {
        import -window root "$check/screenshot.png"
        cat "$check/appel.log" >&2
        fail "l'appel n'est pas inscrit dans TIRVO_APPELS"
    }
    step "appel inscrit dans TIRVO_APPELS ; ligne du journal :"
    poll 50 test -s /home/accueil/.local/state/appel/appels.log || fail "pas de journal des appels"
    tail -1 /home/accueil/.local/state/appel/appels.log
    echo "select 'V=' || count(*) from LISTE_TIRVO where VALIDE = 'True' and DAT_VIS >= current_date;" |
        sql | grep -q '^V=[1-9]' || fail "aucune analyse servie aujourd'hui"
    # Réglages saved in the session (a screen, a sound device) must keep the station's account.
    step "Réglages (Ctrl+Alt+R), Enregistrer : appel.ini garde le compte du poste"
    local ini=/home/accueil/.config/appel/appel.ini
    touch "$check/before-settings"
    xdotool windowfocus --sync "$(head -1 "$check/window")" key ctrl+alt+r
    # (xdotool matches titles in bytes: the accented letter is left to the wildcard)
    poll 50 xdotool search --name '^R.*glages$' >"$check/settings" || fail "« Réglages » ne s'ouvre pas"
    xdotool windowfocus --sync "$(head -1 "$check/settings")" key Return
    poll 50 test "$ini" -nt "$check/before-settings" || fail "« Enregistrer » n'écrit pas $ini"
    if [ "$mode" = station-user ]; then
        grep -qi "^user=$expected_user$" "$ini" ||
            fail "après « Enregistrer », $ini n'a plus user= (le poste se connecterait en SYSDBA) : $(tr '\n' ' ' <"$ini")"
    fi
    import -window root "$check/screenshot.png"
    kill "$station"
    wait "$station" 2>/dev/null || true
    if grep -q '^appel: ' "$check/appel.log"; then
        cat "$check/appel.log" >&2
        fail "le poste a signalé une erreur"
    fi

    # The waiting-room screen as the guide set it up on the same session (its settings, the page
    # on port 8080): its check, then a call written to the calls table after it started, which it
    # must speak (its sound goes to a file here), show in its window and serve on its page.
    step "l'écran de la salle : appel-salle --check"
    runuser -l accueil -s /bin/bash -c "appel-salle --check" || fail "appel-salle --check"
    grep -q '^webPort=8080$' "$ini" || fail "$ini n'a pas webPort=8080 du guide : $(tr '\n' ' ' <"$ini")"
    local heard=/home/accueil/salle.raw
    echo "pcm.!default { type file; slave.pcm { type null }; file \"|cat >> $heard\"; format \"raw\" }" \
        >/home/accueil/.asoundrc
    runuser -u accueil -- touch "$heard"
    runuser -l accueil -s /bin/bash -c "DISPLAY=$DISPLAY exec appel-salle" >"$check/salle.log" 2>&1 &
    local room=$!
    page() {
        { exec 3<>/dev/tcp/127.0.0.1/8080; } 2>/dev/null || return 1
        printf 'GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&3
        cat <&3 >"$check/page.html"
        exec 3<&-
    }
    poll 150 page || {
        cat "$check/salle.log" >&2
        fail "appel-salle ne sert pas sa page sur le port 8080"
    }
    # The room reads the calls committed after it started: wait until it follows the table.
    sleep 2
    # The number is drawn in the public display's yellow: more of it once the call is shown.
    yellow_pixels() {
        import -window root "$check/salle.png" 2>/dev/null
        convert "$check/salle.png" -fill black -fuzz 12% +opaque 'rgb(255,242,6)' -fill white \
            -opaque 'rgb(255,242,6)' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
    }
    local yellow_before
    yellow_before=$(yellow_pixels)
    echo "insert into TIRVO_APPELS (POSTE, COD_RECH, NUM_PAS, TYPE_PARA, NATURE) values ('Accueil 9', 'GUIDE', '777', 'GUIDE', 'APPEL'); commit;" | sql
    shows_call() { page && grep -q '777' "$check/page.html" && grep -q 'Accueil 9' "$check/page.html"; }
    poll 100 shows_call || {
        cat "$check/salle.log" >&2
        fail "la page de la salle ne montre pas l'appel 777 du poste Accueil 9"
    }
    step "la page de la salle montre l'appel 777 du poste Accueil 9"
    spoke() { [ "$(stat -c %s "$heard")" -gt 0 ]; }
    poll 100 spoke || {
        cat "$check/salle.log" >&2
        fail "l'écran de la salle n'a pas dit l'appel 777 (rien joué)"
    }
    step "l'écran de la salle a dit l'appel : $(stat -c %s "$heard") octets de son"
    shown() { [ "$(yellow_pixels)" -gt "$yellow_before" ]; }
    poll 50 shown || fail "la fenêtre de la salle ne montre pas le numéro (capture : $check/salle.png)"
    step "la fenêtre de la salle montre le numéro"
    kill "$room"
    wait "$room" 2>/dev/null || true
    # The room PC without a desktop: the session the guide gives the `salle` account, on the
    # virtual screen (no window manager): the room must fill it.
    if [ -f /home/salle/.xinitrc ]; then
        step "la salle sans bureau : ~salle/.xinitrc sur l'écran virtuel, sans gestionnaire de fenêtres"
        runuser -l salle -s /bin/bash -c "DISPLAY=$DISPLAY exec sh ~/.xinitrc" >"$check/kiosk.log" 2>&1 &
        local kiosk=$!
        poll 150 eval 'xdotool search --onlyvisible --name "Salle d.attente" >"$check/kiosk-window"' || {
            cat "$check/kiosk.log" >&2
            fail "la session de salle n'ouvre pas appel-salle"
        }
        fills_screen() {
            eval "$(xdotool getwindowgeometry --shell "$(head -1 "$check/kiosk-window")")"
            [ "${WIDTH}x${HEIGHT}+${X}+${Y}" = 1280x800+0+0 ]
        }
        poll 50 fills_screen || fail "appel-salle n'occupe pas l'écran : ${WIDTH}x${HEIGHT}+${X}+${Y}"
        step "la salle occupe tout l'écran (1280x800)"
        kill "$kiosk"
        wait "$kiosk" 2>/dev/null || true
    fi
    step "RÉUSSI ($mode)"
}

if [ "${1:-}" = --inside ]; then
    inside
    exit
fi

# ---------------------------------------------------------------------------------------------
# On the host.
project=$(cd "$(dirname "$0")/.." && pwd)
work=$project/build-check-guide
base=$work/debian-12
target=$work/root
archives=$work/archives
fresh=0
deb=""
while [ $# -gt 0 ]; do
    case "$1" in
    --fresh) fresh=1 ;;
    --deb)
        deb=$(realpath "$2")
        shift
        ;;
    *)
        echo "usage: check-guide.sh [--fresh] [--deb FILE]" >&2
        exit 2
        ;;
    esac
    shift
done
[ "$(id -u)" = 0 ] || {
    echo "check-guide: run as root" >&2
    exit 1
}
started=$(date +%s)
say() { echo "check-guide: $* ($(($(date +%s) - started)) s)"; }

# The first mirror the machine's apt sources give for bookworm (one-line or deb822 files).
mirror() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '$1 == "deb" { i = 2; if ($i ~ /^\[/) while ($i !~ /\]$/) i++; if ($i ~ /^\[/ || $i ~ /\]$/) i++;
             if ($(i + 1) == "bookworm") { print $i; exit } }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
             { uri = ""; ok = 0
               for (n = 1; n <= NF; n++) {
                   if ($n ~ /^URIs:/) { split($n, f, " "); uri = f[2] }
                   if ($n ~ /^Suites:/ && (" " $n " ") ~ / bookworm /) ok = 1
                   if ($n ~ /^Types:/ && $n !~ / deb( |$)/) ok = -1
               }
               if (ok == 1 && uri != "") { print uri; exit } }' "$file"
    done
}

# The host's Firebird server (for the other tests) must be there after as it was before.
host_server() { ss -ltnH 'sport = :3050' | awk '{print $4}' | sort | tr '\n' ' '; }
host_before=$(host_server)

if ! command -v debootstrap >/dev/null; then
    apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
fi

# Runs a command chrooted in the root, in new mount and process namespaces (and a new network
# namespace with --offline): its /proc and the package cache's bind mount go when it ends, and
# so does every process it started.
in_root() {
    local net=()
    if [ "$1" = --offline ]; then
        net=(--net)
        shift
    fi
    unshare "${net[@]}" --mount --pid --fork --kill-child -- /bin/sh -ec '
        mount --make-rprivate /
        mount --bind "$1" "$2/var/cache/apt/archives"
        mount -t proc proc "$2/proc"
        mount -t devpts -o newinstance,ptmxmode=0666 devpts "$2/dev/pts"
        mount --bind "$2/dev/pts/ptmx" "$2/dev/ptmx"
        target=$2
        shift 2
        exec chroot "$target" "$@"' sh "$archives" "$target" "$@"
}

# The cached root: debootstrap once, then only copied.
if [ "$fresh" = 1 ]; then
    rm -rf "$base"
fi
mkdir -p "$work" "$archives/partial"
if [ ! -f "$base/.complete" ]; then
    rm -rf "$base"
    url=$(mirror | head -1)
    [ -n "$url" ] || {
        echo "check-guide: no bookworm mirror in /etc/apt/sources.list(.d)" >&2
        exit 1
    }
    say "debootstrap bookworm from $url"
    unshare --mount --pid --fork --kill-child -- \
        debootstrap --cache-dir="$archives" bookworm "$base" "$url" >"$work/debootstrap.log" 2>&1 || {
        tail -20 "$work/debootstrap.log" >&2
        exit 1
    }
    touch "$base/.complete"
fi

say "a fresh copy of the cached root"
rm -rf "$target"
cp -a "$base" "$target"
cp /etc/resolv.conf "$target/etc/resolv.conf"
# Package scripts start no service in the root.
printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
chmod 755 "$target/usr/sbin/policy-rc.d"
printf 'APT::Get::Assume-Yes "true";\n' >"$target/etc/apt/apt.conf.d/90check-guide"
echo "127.0.0.2 serveur-labo" >>"$target/etc/hosts"

# systemd does not run in a chroot: this stands in for it for the Firebird server, whose
# service starts fbguard as user firebird.
cat >"$target/usr/local/sbin/systemctl" <<'EOF'
#!/bin/bash
# check-guide: systemctl for firebird3.0 in a root without systemd.
pidfile=/run/firebird3.0/fbguard.pid
running() { kill -0 "$(cat $pidfile 2>/dev/null)" 2>/dev/null; }
stop() {
    running || return 0
    kill "$(cat $pidfile)"
    for _ in $(seq 50); do running || break; sleep 0.1; done
    for _ in $(seq 100); do ss -ltnH 'sport = :3050' | grep -q . || break; sleep 0.1; done
}
start() {
    running && return 0
    install -d -o firebird -g firebird /run/firebird3.0
    runuser -u firebird -- /usr/sbin/fbguard -daemon -forever -pidfile $pidfile
    for _ in $(seq 100); do ss -ltnH 'sport = :3050' | grep -q . && return 0; sleep 0.1; done
    echo "systemctl: firebird3.0 n'écoute pas" >&2
    return 1
}
unit=${2%.service}
case "$1:$unit" in
start:firebird3.0) start ;;
stop:firebird3.0) stop ;;
restart:firebird3.0) stop && start ;;
status:firebird3.0) running && echo "Active: active (running)" || { echo "Active: inactive (dead)"; exit 3; } ;;
*) echo "systemctl (check-guide): $* ignoré" ;;
esac
EOF
chmod 755 "$target/usr/local/sbin/systemctl"

if [ -z "$deb" ]; then
    say "the package (scripts/package.sh)"
    deb=$("$project/scripts/package.sh" | tail -1)
fi
cp "$deb" "$target/root/"

# The guide's blocks, in the order of the guide; the first line of each names its marker.
mkdir -p "$target/check/blocks"
awk -v out="$target/check/blocks" '
    /^```sh guide-/ { n++; file = sprintf("%s/%02d.sh", out, n); sub(/^```sh /, ""); print "# " $0 > file; next }
    /^```/ && file { close(file); file = ""; next }
    file { print > file }' "$project/docs/installation.md"
chmod 755 "$target/check" "$target/check/blocks"
chmod 644 "$target"/check/blocks/*.sh
[ -n "$(ls "$target/check/blocks")" ] || {
    echo "check-guide: no marked block in docs/installation.md" >&2
    exit 1
}
head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' >"$target/check/station.password"
cp "$0" "$target/check/check-guide.sh"

# What the guide installs (and the check's own tools), downloaded with the network; the guide
# then runs without it.
packages=$(sed -n 's/^ *apt-get install //p' "$target"/check/blocks/*.sh | tr '\n' ' ')
say "downloading: $packages + xvfb xauth xdotool imagemagick"
# shellcheck disable=SC2086
in_root /bin/sh -ec "cd /root && apt-get update -qq &&
    apt-get install -qq --download-only $packages &&
    apt-get install -qq --download-only --no-install-recommends xvfb xauth xdotool imagemagick" \
    >"$work/download.log" 2>&1 || {
    tail -20 "$work/download.log" >&2
    exit 1
}

say "the guide, offline, in the root"
set +e
in_root --offline /usr/bin/env -i CHECK_GUIDE_STATION_USER="${CHECK_GUIDE_STATION_USER:-}" \
    /bin/bash /check/check-guide.sh --inside 2>&1 | tee "$work/guide.log"
status=${PIPESTATUS[0]}
set -e

host_after=$(host_server)
if [ "$host_after" != "$host_before" ]; then
    echo "check-guide: the host's port 3050 changed: '$host_before' -> '$host_after'" >&2
    status=1
fi
say "done, status $status (log: build-check-guide/guide.log)"
exit "$status"
