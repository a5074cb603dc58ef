#!/usr/bin/env bash
# Every include of ours runs down the layers: app > ui > station > board/stats/room >
# announce/store/platform; station/ and the folders under it, board/ and platform/widgets/ aside,
# link no widgets. Fails with the offending lines.
set -uo pipefail
cd "$(dirname "$0")/.."

allowed() {
    case $1 in
    app) echo "app ui station board stats room store announce platform resources" ;;
    ui) echo "ui station board stats room store announce platform resources" ;;
    station) echo "station board stats room store announce platform/services resources" ;;
    board) echo "board store announce platform resources" ;;
    room) echo "room store announce platform/services resources" ;;
    announce) echo "announce platform/services resources" ;;
    stats) echo "stats store" ;;
    store) echo "store" ;;
    platform/widgets) echo "platform/widgets" ;;
    platform/services) echo "platform/services" ;;
    resources) echo "resources" ;;
    esac
}

status=0
for folder in app ui station board stats room announce store platform/widgets platform/services resources; do
    while IFS= read -r line; do
        target=${line#*#include \"}
        target=${target%%\"*}
        ok=0
        for prefix in $(allowed "$folder"); do
            [[ $target == "$prefix"/* ]] && ok=1
        done
        [[ $target != */* ]] && ok=1
        if [ "$ok" = 0 ]; then
            echo "include upwards: $line"
            status=1
        fi
    done < <(grep -rn '#include "' "$folder" --include='*.cpp' --include='*.h')
done

widgets='#include <Q(Widget|Label|Application|PushButton|ToolButton|Dialog|MessageBox|LineEdit|CalendarWidget|Painter)>'
if grep -rnE "$widgets" station store stats room announce platform/services --include='*.cpp' --include='*.h'; then
    echo "a widget in a folder that links no widgets"
    status=1
fi
exit $status
