#!/usr/bin/env bash
# What `appel --help` and `man appel` tell a lab's IT about the station's files: the three places
# Ch.txt is looked for, the settings file and the password file. Fails with what is missing.
# Usage: check_help.sh <appel executable> <appel.1>
set -uo pipefail
help=$("$1" --help) || {
    echo "appel --help failed" >&2
    exit 1
}
manual=$(sed 's/\\-/-/g' "$2")
missing=0
expect() {
    local where=$1 text=$2 pattern=$3
    if ! grep -qF -- "$pattern" <<<"$text"; then
        echo "$where does not name: $pattern" >&2
        missing=1
    fi
}
for pattern in "dossier courant" "~/.config/appel/" "/etc/appel/" "appel.ini" "sysdba.password"; do
    expect "appel --help" "$help" "$pattern"
done
for pattern in "dossier courant" "/etc/appel/" "appel.ini" "sysdba.password" "chmod 600"; do
    expect "man appel" "$manual" "$pattern"
done
exit "$missing"
