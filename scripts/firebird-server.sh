#!/usr/bin/env bash
# Starts or stops a Firebird server on 127.0.0.1 for the tests that need several stations on one
# shared database. Runs as root.
#
#   start   SYSDBA gets the password in ISC_PASSWORD, or else a new random one; either way it is
#           kept in the password file (root only). Prints nothing when a server already answers
#           with that password.
#   stop    stops the server that `start` started on that port (by its recorded pid), nothing
#           else.
#   running succeeds when the server that `start` started on that port still runs.
#   password-file  prints where that server's password is kept.
#
# --port N (or FIREBIRD_TEST_PORT) chooses the port, 3050 by default; events use the next port
# (FIREBIRD_TEST_AUX_PORT chooses another). Each port keeps its own state, so servers on several
# ports run side by side and each `stop` stops only its own. On 3050 runs the system's Firebird
# server with its configuration; its pid is kept in /run/appel-test-server/ and its password in
# /var/lib/appel-test-server/sysdba.password. A server on another port N runs from a folder of
# its own, /var/lib/appel-test-server-N/ (configuration, security database, locks, and the
# password in private/), with its pid in /run/appel-test-server-N/.
#
# What root keeps (pid, password) lives in folders only root can write; paths the `firebird`
# user can write (/tmp/firebird, the lock folders) are never followed through symbolic links.
set -euo pipefail

usage() {
    echo "usage: $0 [--port N] start|stop|running|password-file" >&2
    exit 2
}

port=${FIREBIRD_TEST_PORT:-3050}
command=
while [ $# -gt 0 ]; do
    case "$1" in
    --port)
        [ $# -ge 2 ] || usage
        port=$2
        shift 2
        ;;
    --port=*)
        port=${1#--port=}
        shift
        ;;
    start | stop | running | password-file)
        command=$1
        shift
        ;;
    *) usage ;;
    esac
done
[[ "$port" =~ ^[1-9][0-9]{0,4}$ ]] && [ "$port" -lt 65535 ] || usage
aux_port=${FIREBIRD_TEST_AUX_PORT:-$((port + 1))}
[[ "$aux_port" =~ ^[1-9][0-9]{0,4}$ ]] && [ "$aux_port" -le 65535 ] || usage

system_root=/usr/lib/x86_64-linux-gnu/firebird/3.0
if [ "$port" = 3050 ]; then
    state_dir=/run/appel-test-server
    password_dir=/var/lib/appel-test-server
    # The system's server: its configuration, security database and lock folder.
    server_root=
    security=/var/lib/firebird/3.0/system/security3.fdb
    conf=/etc/firebird/3.0/firebird.conf
    lock_dir=/tmp/firebird
else
    state_dir=/run/appel-test-server-$port
    server_root=/var/lib/appel-test-server-$port
    password_dir=$server_root/private
    security=$server_root/security3.fdb
    conf=$server_root/firebird.conf
    lock_dir=$server_root/lock
    # The server, and the embedded engine that sets the password, read this folder's
    # configuration and keep their locks there.
    export FIREBIRD=$server_root FIREBIRD_LOCK=$lock_dir FIREBIRD_TMP=$lock_dir
fi
pidfile=$state_dir/fbguard.pid
password_file=$password_dir/sysdba.password

fail() {
    echo "firebird-server: $*" >&2
    exit 1
}

# The password goes to the client library through the environment, never on a command line
# that every local user can read in /proc.
answers() {
    ISC_USER=SYSDBA ISC_PASSWORD=$1 fbsvcmgr "127.0.0.1/$port:service_mgr" info_server_version \
        >/dev/null 2>&1
}

port_taken() {
    # The local port in hexadecimal (3050 is 0BEA), in the listening state (0A), IPv4 or IPv6.
    local hex
    hex=$(printf '%04X' "$port")
    cat /proc/net/tcp /proc/net/tcp6 2>/dev/null |
        awk -v hex="$hex" '$2 ~ (":" hex "$") && $4 == "0A" {found = 1} END {exit !found}'
}

# The pid of the fbguard that `start` started, if it still runs: the recorded pid must still be
# /usr/sbin/fbguard of user firebird (a pid reused by another process is not ours).
running_pid() {
    [ -f "$pidfile" ] && [ ! -L "$pidfile" ] || return 1
    local pid state owner
    pid=$(cat "$pidfile")
    [[ "$pid" =~ ^[0-9]+$ ]] || return 1
    [ -r "/proc/$pid/stat" ] || return 1
    # PID 1 of a container may not reap: a zombie counts as stopped.
    state=$(awk '{print $3}' "/proc/$pid/stat")
    [ "$state" != Z ] || return 1
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = /usr/sbin/fbguard ] || return 1
    owner=$(stat -c %U "/proc/$pid")
    [ "$owner" = firebird ] || return 1
    echo "$pid"
}

choose_password() {
    [ -z "$server_root" ] || install -d -m 0755 -o root -g root "$server_root"
    install -d -m 0700 -o root -g root "$password_dir"
    if [ -n "${ISC_PASSWORD:-}" ]; then
        password=$ISC_PASSWORD
    elif running_pid >/dev/null && answers "$(cat "$password_file" 2>/dev/null)"; then
        # Our server still runs with the password it was given.
        password=$(cat "$password_file")
    else
        password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
    fi
    # Quotes are doubled for the SQL literal below; line breaks and other control characters
    # could end the statement, so they are refused.
    if [[ "$password" =~ [[:cntrl:]] ]]; then
        fail "the password may not contain control characters or line breaks"
    fi
    (umask 077 && printf '%s\n' "$password" >"$password_file")
}

# A server on a port of its own runs from its own folder: a configuration for that port, the
# system's plugins and messages, its own security database and locks.
prepare_server_root() {
    [ -n "$server_root" ] || return 0
    local entry
    for entry in firebird.msg intl lib plugins UDF plugins.conf fbtrace.conf; do
        ln -sfn "$system_root/$entry" "$server_root/$entry"
    done
    printf '%s\n' "# Written by scripts/firebird-server.sh for the test server on port $port." \
        "RemoteServicePort = $port" "RemoteAuxPort = $aux_port" "RemoteBindAddress = 127.0.0.1" \
        "UdfAccess = None" "SecurityDatabase = $security" >"$conf"
    printf 'security.db = %s\n' "$security" >"$server_root/databases.conf"
    install -d -m 0770 -o firebird -g firebird "$lock_dir"
    if [ ! -f "$security" ]; then
        echo "create database '$security'; commit;" | isql-fb -q >/dev/null
    fi
}

# /tmp/firebird must be a real folder of root or firebird: a link or a folder planted there by
# another user would make the chown below change something else.
prepare_lock_dir() {
    mkdir -p "$lock_dir" 2>/dev/null || true
    [ -d "$lock_dir" ] && [ ! -L "$lock_dir" ] || fail "$lock_dir is not a real folder"
    local owner
    owner=$(stat -c %U "$lock_dir")
    [ "$owner" = root ] || [ "$owner" = firebird ] || fail "$lock_dir belongs to $owner"
    chown -h firebird:firebird "$lock_dir"
    chmod 0770 "$lock_dir"
    # Lock files left by embedded use as root must stay usable by the server's user. Each entry
    # is opened without following links and changed through that descriptor, so a link swapped
    # in by the firebird user changes nothing outside.
    perl -MFcntl -e '
        my $group = getgrnam("firebird");
        for my $path (@ARGV) {
            sysopen(my $fh, $path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK) or next;
            my @info = stat($fh);
            next unless -f _;
            chown(-1, $group, $fh);
            chmod(($info[2] & 07777) | 0060, $fh);
        }' "$lock_dir"/* "$lock_dir"/.[!.]* 2>/dev/null || true
}

start() {
    [ "$(id -u)" = 0 ] || fail "run me as root"
    choose_password
    if answers "$password"; then
        return 0
    fi
    if port_taken; then
        fail "a server already listens on port $port and refuses this password: stop it, or" \
            "give its SYSDBA password in ISC_PASSWORD"
    fi
    prepare_server_root
    # The server listens on loopback only.
    if ! grep -q '^RemoteBindAddress = 127.0.0.1' "$conf"; then
        sed -i 's/^RemoteBindAddress.*$//' "$conf"
        echo 'RemoteBindAddress = 127.0.0.1' >>"$conf"
    fi
    # Events reach remote stations through a fixed auxiliary port (a lab opens it in its firewall).
    if ! grep -q "^RemoteAuxPort = $aux_port\$" "$conf"; then
        sed -i 's/^RemoteAuxPort.*$//' "$conf"
        echo "RemoteAuxPort = $aux_port" >>"$conf"
    fi
    # With the server stopped, give SYSDBA the password through the embedded engine.
    local quoted=${password//\'/\'\'}
    echo "create or alter user SYSDBA password '$quoted' using plugin Srp; commit;" |
        isql-fb -q -user SYSDBA "$security" >/dev/null
    install -d -m 0700 -o root -g root "$state_dir"
    install -d -m 0770 -o firebird -g firebird /run/firebird3.0
    chown firebird:firebird "$security"
    prepare_lock_dir
    start-stop-daemon --start --background --chuid firebird --make-pidfile --pidfile "$pidfile" \
        --exec /usr/sbin/fbguard -- -forever
    for _ in $(seq 1 100); do
        if answers "$password"; then
            return 0
        fi
        sleep 0.2
    done
    fail "the server did not answer on 127.0.0.1:$port"
}

# fbguard's children (the server itself), by parent pid.
children_of() {
    awk -v parent="$1" '$4 == parent {print $1}' /proc/[0-9]*/stat 2>/dev/null || true
}

alive() {
    [ -r "/proc/$1/stat" ] && [ "$(awk '{print $3}' "/proc/$1/stat")" != Z ]
}

stop() {
    [ "$(id -u)" = 0 ] || fail "run me as root"
    local pid children child
    if pid=$(running_pid); then
        children=$(children_of "$pid")
        # fbguard ends its server on SIGTERM; the server is waited for, then ended if it lingers.
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 50); do
            alive "$pid" || break
            sleep 0.1
        done
        for child in $children; do
            for _ in $(seq 1 50); do
                alive "$child" || break
                sleep 0.1
            done
            if alive "$child" && [ "$(readlink "/proc/$child/exe")" = /usr/sbin/firebird ]; then
                kill "$child" 2>/dev/null || true
            fi
        done
    fi
    rm -f "$pidfile"
}

case "$command" in
start) start ;;
stop) stop ;;
running) running_pid >/dev/null ;;
password-file) echo "$password_file" ;;
*) usage ;;
esac
