#!/usr/bin/env bash
# Installs the Debian packages Grimvale needs to build, generate its assets,
# run and test. Safe to run again: it only installs what is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  libxmp-dev libcurl4-openssl-dev
  libcairo2-dev libfreetype-dev libpng-dev zlib1g-dev
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
  libgtest-dev googletest
  libsqlite3-dev libcpp-httplib-dev
  libboost-dev libpq-dev libssl-dev postgresql
  nginx openssl curl
  chromium
  xdg-utils desktop-file-utils appstream
  xvfb xauth
  xdotool openbox
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
