#!/usr/bin/env bash
# Every include of ours names its folder and runs down the layers: app > ui > station >
# board/stats/room > announce/store/platform. station/, store/, stats/, room/, announce/ and
# platform/services/ link no widgets: none of their files pulls in a widget header, by any name,
# directly or through headers of ours. Fails with the offending lines. The Qt headers' folder may
# be given (default: what qmake6 says).
set -uo pipefail
cd "$(dirname "$0")/.."
qt_headers=${1:-$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)}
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
        [[ $target == *.moc ]] && ok=1
        if [ "$ok" = 0 ]; then
            if [[ $target != */* ]]; then
                echo "include without its folder: $line"
            else
                echo "include upwards: $line"
            fi
            status=1
        fi
    done < <(grep -rn '#include "' "$folder" --include='*.cpp' --include='*.h')
done

# Every header of Qt's widget modules, by the names an include may give it.
declare -A widget_header
for module in QtWidgets QtCharts QtOpenGLWidgets QtPrintSupport; do
    [ -d "$qt_headers/$module" ] || continue
    for file in "$qt_headers/$module"/*; do
        name=${file##*/}
        widget_header[$name]=1
        widget_header[$module/$name]=1
    done
done
if [ ${#widget_header[@]} -eq 0 ]; then
    echo "no Qt widget headers in $qt_headers"
    exit 1
fi

# pulled FILE: sets `chain` to how FILE reaches a widget header ("a.h > <QWidget>"), or to nothing;
# each file is read once.
declare -A chain_of
pulled() {
    local file=$1 line target found=
    if [ -n "${chain_of[$file]+set}" ]; then
        chain=${chain_of[$file]}
        return
    fi
    chain_of[$file]=
    while IFS= read -r line; do
        if [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\<([^>]+)\> ]]; then
            target=${BASH_REMATCH[1]}
            if [ -n "${widget_header[$target]+set}" ]; then
                found="<$target>"
                break
            fi
        elif [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]]; then
            target=${BASH_REMATCH[1]}
            [ -f "$target" ] || continue
            pulled "$target"
            if [ -n "$chain" ]; then
                found="$target > $chain"
                break
            fi
        fi
    done <"$file"
    chain_of[$file]=$found
    chain=$found
}

while IFS= read -r file; do
    pulled "$file"
    if [ -n "$chain" ]; then
        echo "a widget in a folder that links no widgets: $file > $chain"
        status=1
    fi
done < <(find station store stats room announce platform/services \( -name '*.cpp' -o -name '*.h' \) |
    sort)
exit $status
