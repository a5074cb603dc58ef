#!/usr/bin/env bash
# The Firebird client library's headers stay inside store/*.cpp: no header of ours includes them,
# or the store's private pair (store/Firebird.h, store/FbRef.h) outside store/, so that touching
# one of our headers rebuilds only what uses it. The bare-library floors of the benchmarks and one
# server test include the client in their own .cpp. Fails with the offending lines.
set -uo pipefail
cd "$(dirname "$0")/.."

private='store/(Firebird|FbRef)\.h'
status=0
folders=$(ls -d */ | grep -vx 'build.*/' | tr -d /)
if grep -rnE "#include [<\"](firebird/|ibase\.h|$private)" $folders --include='*.h' |
    grep -vE "^$private:"; then
    echo "a header includes the client library's interfaces"
    status=1
fi
if grep -rnE "#include \"$private\"" $folders --include='*.cpp' | grep -v '^store/'; then
    echo "the store's private header used outside store/"
    status=1
fi
# The store's headers name none of the client's types, even declared ahead.
if grep -rnE 'Firebird::|namespace Firebird' store --include='*.h' | grep -vE "^($private|store/CappedColumns\.h):"; then
    echo "a store header names the client library's types"
    status=1
fi
exit $status
