#!/usr/bin/env bash
# Every program's --help and --version, and its answer to an unknown option, are French: a line
# with an English word of a command-line help fails, with the program and the line.
# Usage: check_french_help.sh <program>...
set -uo pipefail
english='\b(Usage|Displays|Unknown|Missing|Unexpected|information|commandline|the|and|of|for)\b'
failed=0
for program in "$@"; do
    name=$(basename "$program")
    for arguments in --help --version --sans-objet; do
        output=$(LANG=C.UTF-8 "$program" $arguments 2>&1)
        if [ -z "$output" ]; then
            echo "$name $arguments: rien d'écrit" >&2
            failed=1
        fi
        while IFS= read -r line; do
            echo "$name $arguments: ligne anglaise : $line" >&2
            failed=1
        done < <(grep -E "$english" <<<"$output")
    done
done
exit "$failed"
