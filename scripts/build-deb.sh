#!/usr/bin/env bash
# Builds the Debian packages in Release (in build-deb/: installed under /usr,
# the game in /usr/games as Debian keeps games) and checks them with lintian:
#   dist/grimvale_<version>_amd64.deb          the game, the runner, the assets, the launcher
#   dist/grimvale-scores_<version>_amd64.deb   the score server, its verifier and its systemd unit
# Install with: sudo apt-get install ./dist/grimvale_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
missing=()
for p in dpkg-dev lintian; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Installing (cpack) needs only the programs below, not every target.
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DGRIMVALE_GAME_BINDIR=games \
  -DGRIMVALE_BUILD_TESTS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build build-deb -j"$(nproc)" --target grimvale grimvale-headless grimvale-scores grimvale-verify assets
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-deb/CMakeCache.txt)
rm -f "dist/grimvale_${version}_amd64.deb" "dist/grimvale-scores_${version}_amd64.deb"
(cd build-deb && cpack -G DEB >cpack.log 2>&1) || { tail -n 40 build-deb/cpack.log; exit 1; }
cp "build-deb/packages/grimvale_${version}_amd64.deb" "build-deb/packages/grimvale-scores_${version}_amd64.deb" dist/
status=0
for deb in "dist/grimvale_${version}_amd64.deb" "dist/grimvale-scores_${version}_amd64.deb"; do
  echo "== lintian $deb"
  # Errors fail the build; warnings are shown.
  lintian --fail-on error --tag-display-limit 0 "$deb" || status=1
done
exit $status
