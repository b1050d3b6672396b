#!/usr/bin/env bash
# CI, after scripts/build-windows.sh: the Windows build's checks under Wine.
#  1. the game's test suite (grimvale_tests.exe) on SDL's dummy drivers;
#  2. the same game on both systems (scripts/check-same-game.sh): the Windows
#     runner plays examples/fight.txt, the recorded demos and a compact
#     recording, and every dump and screenshot must be byte for byte the Linux
#     runners';
#  3. the zip holds the game, its assets and the README, and nothing else.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/CMakeCache.txt")
zip=dist/grimvale-$version-windows-x64.zip
work=$(mktemp -d /tmp/grimvale-windows.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-windows: $*" >&2
  exit 1
}

# Wine in a prefix of its own, quiet, without a display.
export WINEPREFIX=$out/wine-prefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset DISPLAY
wine=$(dpkg -L wine64 | grep -m1 '/wine64$')
[ -d "$WINEPREFIX" ] || "$wine" wineboot --init >/dev/null 2>&1 || true

# --- 1. The tests ---------------------------------------------------------------------
started=$SECONDS
(cd "$out" && ctest --output-on-failure)
echo "check-windows: tests under Wine in $((SECONDS - started)) s"

# --- 3. The zip (first: the runs below play from its files) ---------------------------
unzip -q "$zip" -d "$work/unpacked"
top=$work/unpacked/grimvale-$version-windows-x64
for file in grimvale.exe README.txt data/sprite.x "data/_font/Lezvie KK.wid" sound/1.xm wdata/config.ini; do
  [ -f "$top/$file" ] || fail "the zip lacks $file"
done
listed=$(cd "$top" && find . -type f | sed 's|^\./||' | sort)
expected=$( (echo grimvale.exe; echo README.txt; cat build/assets.txt) | sort)
[ "$listed" = "$expected" ] || {
  diff <(echo "$expected") <(echo "$listed") | head -n 20
  fail "the zip's files are not the game, its assets and the README"
}
echo "check-windows: the zip holds grimvale.exe, README.txt and the $(wc -l <build/assets.txt) assets"

# --- 2. The same game on both systems -----------------------------------------------
# The Windows runner against the Linux Release and Debug runners.
./scripts/check-same-game.sh
