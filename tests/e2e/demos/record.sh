#!/usr/bin/env bash
# Records a demo from real play: the game runs in a virtual display (Xvfb) and
# xdotool drives the keyboard and the mouse through the X server, as a player's
# devices would. The game plays from a copy of the build's game folder, so the
# build's settings and high scores are left alone.
#
#   tests/e2e/demos/record.sh <build>/bin <out.demo> <play script>
#
# The play script is bash run with $WID (the game's window) and the helpers
# below: key NAME (a press), hold NAME SECONDS, point X Y (window pixels),
# click X Y, wait SECONDS.
set -euo pipefail
bin=$(realpath "$1")
out=$(realpath -m "$2")
play=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$bin/data" "$bin/sound" "$bin/wdata" "$work/"
[ -d "$bin/en" ] && cp -r "$bin/en" "$work/"
rm -f "$work/data/settings.dat" "$work/data/records.dat" "$work/data/boss.dat"
cp "$bin/grimvale" "$work/"

cat >"$work/drive.sh" <<'DRIVE'
set -euo pipefail
"$GAME" --record "$OUT" &
game=$!
WID=$(xdotool search --sync --onlyvisible --name Grimvale | head -1)
xdotool windowfocus --sync "$WID" || true
eval "$(xdotool getwindowgeometry --shell "$WID")"  # X, Y: the window's corner
# Slow enough for a debug build with sanitizers, which may draw only a few
# frames a second in a virtual display.
key() { xdotool keydown "$1"; sleep 0.4; xdotool keyup "$1"; sleep 0.8; }
hold() { xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"; sleep 0.1; }
point() { xdotool mousemove $((X + $1)) $((Y + $2)); sleep 0.6; }
click() { point "$1" "$2"; xdotool click 1; sleep 0.8; }
wait_s() { sleep "$1"; }
# The first frames of a debug build take seconds.
sleep 12
source "$PLAY"
# The game ends itself at the end of the play script; give it time.
for _ in $(seq 1 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.2; done
kill "$game" 2>/dev/null || true
wait "$game" || true
DRIVE
GAME="$work/grimvale" OUT="$out" PLAY="$play" SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/drive.sh"
echo "recorded $(grep -c ' clock ' "$out") frames into $out"
