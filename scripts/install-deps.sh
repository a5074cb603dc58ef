#!/usr/bin/env bash
# Installs the Debian packages the station needs to build, run and test; only the missing ones.
set -euo pipefail
packages=(
  cmake ninja-build g++ lld pkg-config clang-format
  qt6-base-dev qt6-base-private-dev qt6-charts-dev libqt6opengl6-dev qt6-qpa-plugins libgl-dev
  qt6-translations-l10n libxcb1-dev
  libfbclient2 firebird-dev firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libasound2-dev libasound2-plugins alsa-utils
  fonts-crosextra-carlito fonts-liberation2 fonts-noto-core fonts-wine fonts-dejavu-extra
  qt6-httpserver-dev qt6-websockets-dev chromium
  xvfb xauth x11-utils xdotool imagemagick xcompmgr openbox
  dpkg-dev lintian desktop-file-utils
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
