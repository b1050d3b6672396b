#!/usr/bin/env bash
# CI: the same game on every build. Each runner that is built plays the same
# scripted fight, the recorded demos of real play and the compact recording
# the fight saved, and every dump, screenshot and saved recording must be byte
# for byte the same:
#   linux-release  build/bin/grimvale-headless (built here when missing)
#   linux-debug    build-test/bin/grimvale-headless (AddressSanitizer and
#                  UndefinedBehaviorSanitizer; built by scripts/test.sh)
#   windows        build-windows/bin/grimvale-headless.exe under Wine (built
#                  by scripts/build-windows.sh)
# A difference is a fault of the game (floating point, ordering, sizes, text
# mode), never something to tolerate.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work=$(mktemp -d /tmp/grimvale-same-game.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-same-game: $*" >&2
  exit 1
}

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target grimvale-headless assets >/dev/null
runners=(linux-release)
[ -x build-test/bin/grimvale-headless ] && runners+=(linux-debug)
if [ -f build-windows/bin/grimvale-headless.exe ]; then
  export WINEPREFIX=$root/build-windows/wine-prefix
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  wine=$(dpkg -L wine64 | grep -m1 '/wine64$')
  runners+=(windows)
fi
[ ${#runners[@]} -ge 2 ] || fail "only the Release runner is built: run scripts/test.sh or scripts/build-windows.sh first"

run() {
  local runner=$1
  shift
  case $runner in
    linux-release) "$root/build/bin/grimvale-headless" "$@" ;;
    linux-debug) "$root/build-test/bin/grimvale-headless" "$@" ;;
    windows) SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy DISPLAY= "$wine" "$root/build-windows/bin/grimvale-headless.exe" "$@" ;;
  esac
}

# A dump every `step` frames up to `frames`, so a difference shows near where it began.
dumps() {
  local frames=$1 step=$2 f
  for ((f = step; f <= frames; f += step)); do printf -- '--dump %d:dump-%05d.json ' "$f" "$f"; done
}

compare() {
  local name=$1
  shift
  local first=${runners[0]} runner files
  for runner in "${runners[@]}"; do
    mkdir -p "$work/$name-$runner/game" "$work/$name-$runner/out"
    for sub in data sound wdata en; do
      [ -d "build/bin/$sub" ] && cp -r "build/bin/$sub" "$work/$name-$runner/game/"
    done
    # shellcheck disable=SC2046 # the options are words by design
    (cd "$work/$name-$runner/out" && run "$runner" --game-dir "$work/$name-$runner/game" "$@") \
      >"$work/$name-$runner.log" 2>&1 || { cat "$work/$name-$runner.log"; fail "$name: the $runner runner failed"; }
  done
  files=$(cd "$work/$name-$first/out" && ls)
  [ -n "$files" ] || fail "$name: the $first runner wrote nothing"
  for runner in "${runners[@]:1}"; do
    [ "$files" = "$(cd "$work/$name-$runner/out" && ls)" ] || fail "$name: $first and $runner wrote different files"
    for f in $files; do
      cmp "$work/$name-$first/out/$f" "$work/$name-$runner/out/$f" || fail "$name: $f differs between $first and $runner"
    done
  done
  echo "check-same-game: $name: $(echo "$files" | wc -w) files identical on ${runners[*]}"
}

# shellcheck disable=SC2046
compare fight --seed 7 --frames 1200 --script "$root/examples/fight.txt" --save-recording fight.rec $(dumps 1200 100)
cp "$work/fight-${runners[0]}/out/fight.rec" "$work/fight.rec"
# shellcheck disable=SC2046
compare recording --demo "$work/fight.rec" --screenshot 1200:recording-end.png $(dumps 1200 100)
# shellcheck disable=SC2046
compare level-demo --demo "$root/tests/e2e/demos/level.demo" --screenshot 250:demo-250.png \
  --screenshot 494:demo-end.png $(dumps 494 50)
# shellcheck disable=SC2046
compare menus-demo --demo "$root/tests/e2e/demos/menus.demo" $(dumps 340 20)
# The fight again, carried over to a full-screen copy and then to a hidden one
# that waits until activated: the new copies restore the level from the seeds
# their starts drew, and the recording goes on through them.
{
  grep -v '^#' "$root/examples/fight.txt"
  printf '400 press 56\n401 tap 28\n403 release 56\n700 tap 88\n760 window activate\n'
} >"$work/carried.txt"
# shellcheck disable=SC2046
compare carried --seed 7 --frames 1200 --script "$work/carried.txt" --save-recording carried.rec $(dumps 1200 50)
grep -q 'relaunched itself after frame 4' "$work/carried-${runners[0]}.log" &&
  grep -q 'relaunched itself after frame 7' "$work/carried-${runners[0]}.log" || {
  cat "$work/carried-${runners[0]}.log"
  fail "carried: the game was not carried over twice"
}
cp "$work/carried-${runners[0]}/out/carried.rec" "$work/carried.rec"
# shellcheck disable=SC2046
compare carried-recording --demo "$work/carried.rec" --screenshot 1200:carried-end.png $(dumps 1200 50)
