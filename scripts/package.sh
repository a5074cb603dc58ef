#!/usr/bin/env bash
# Builds the Debian package in build-package/ (Debian's build flags, without the tests), checks it with lintian
# and desktop-file-validate, and prints the package's path. Lintian's errors fail the script; its
# warnings are printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# The packaged files take their modes from the build: no group-writable files or folders.
umask 022
out="$root/build-package"
# Debian's own optimisation and hardening flags (fortify, stack protector, relro, bindnow).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=None -DSTATION_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$out" -j2
rm -f "$out"/appel_*.deb
(cd "$out" && cpack -G DEB >/dev/null)
deb=$(ls "$out"/appel_*.deb)

desktop-file-validate "$root/packaging/appel.desktop" "$root/packaging/appel-salle.desktop"
lintian --fail-on error --tag-display-limit 0 "$deb" >&2
echo "$deb"
