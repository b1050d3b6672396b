#!/usr/bin/env bash
# CI, after scripts/build-windows.sh: the Windows build's checks under Wine.
#  1. the game's test suite (grimvale_tests.exe) on SDL's dummy drivers;
#  2. the same game on both systems: the Windows runner plays
#     examples/fight.txt and a recorded demo with a fixed seed, and every
#     dump and screenshot must be byte for byte the Linux runner's;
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
# The Linux runner from the Release build the assets came from.
cmake --build build -j"$(nproc)" --target grimvale-headless >/dev/null
compare() {
  local name=$1
  shift
  for system in linux windows; do
    mkdir -p "$work/$name-$system/game" "$work/$name-$system/out"
    cp -r "$top/data" "$top/sound" "$top/wdata" "$work/$name-$system/game/"
  done
  (cd "$work/$name-linux/out" && "$root/build/bin/grimvale-headless" --game-dir "$work/$name-linux/game" "$@") \
    >"$work/$name-linux.log" 2>&1 || { cat "$work/$name-linux.log"; fail "$name: the Linux runner failed"; }
  (cd "$work/$name-windows/out" && "$wine" "$out/bin/grimvale-headless.exe" --game-dir "$work/$name-windows/game" "$@") \
    >"$work/$name-windows.log" 2>&1 || { cat "$work/$name-windows.log"; fail "$name: the Windows runner failed"; }
  local files
  files=$(cd "$work/$name-linux/out" && ls)
  [ -n "$files" ] || fail "$name: the Linux runner wrote nothing"
  [ "$files" = "$(cd "$work/$name-windows/out" && ls)" ] || fail "$name: the runners wrote different files"
  for f in $files; do
    cmp "$work/$name-linux/out/$f" "$work/$name-windows/out/$f" || fail "$name: $f differs between Linux and Windows"
  done
  echo "check-windows: $name: $(echo "$files" | wc -w) dumps and screenshots identical on Linux and Windows"
}
compare fight --seed 7 --frames 1200 --script "$root/examples/fight.txt"
compare demo --demo "$root/tests/e2e/demos/level.demo" --screenshot 250:demo-250.png --dump 250:demo-250.json \
  --screenshot 494:demo-end.png --dump 494:demo-end.json
