#!/usr/bin/env bash
# Soak: plays levels 1 to 9 with random input in the sanitizer build and
# reports crashes, sanitizer reports, stuck states and memory growth. Not part
# of the test command.
#
#   scripts/soak.sh [minutes] [build-dir]      (default: 30 minutes, build-test)
#
# Runs the headless runner again and again, each run starting its games at the
# next level of 1..9 (--start-level) with its own seed and twenty minutes of
# game time of random input: walking, jumps, blows, spells, pauses, Enter and
# Escape, the pointer (with a click on the main menu's Start button every two
# seconds, so a game ended is followed by the next). A run is in trouble when it exits with a failure, when
# AddressSanitizer, UndefinedBehaviorSanitizer or LeakSanitizer reports, when
# the game stays in the same situation (state, level, score, hero place and
# life) for more than 2 minutes of game time outside pause, menus, the exit screen and the
# dialogs that wait for the player, or when its memory grows by more than
# 64 MB after its first minute. Exits 1 when any run was in trouble; the
# work folder with every run's script, stderr, dumps and memory samples is
# kept then.
set -uo pipefail
cd "$(dirname "$0")/.."
minutes=${1:-30}
build=${2:-build-test}
runner="$build/bin/grimvale-headless"
if [ ! -x "$runner" ]; then
  echo "soak: $runner not found; build first (cmake -S . -B $build -DCMAKE_BUILD_TYPE=Debug)" >&2
  exit 2
fi

work=$(mktemp -d /tmp/grimvale-soak.XXXXXX)
game="$work/game"
mkdir -p "$game/data"
for sub in sound wdata; do
  [ -e "$build/bin/$sub" ] && ln -s "$(realpath "$build/bin/$sub")" "$game/$sub"
done
for f in "$build"/bin/data/*; do
  case "$(basename "$f")" in settings.dat* | records.dat* | boss.dat*) continue ;; esac
  ln -s "$(realpath "$f")" "$game/data/$(basename "$f")"
done

frames=${GRIMVALE_SOAK_FRAMES:-$((20 * 60 * 60))}
dump_every=300
# A small quarantine: with the default one (256 MB) every run's resident size
# climbs with the freed memory held back, which hides real growth.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:quarantine_size_mb=16"
# Links the game opens (the online table) go nowhere.
export BROWSER=true
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

deadline=$(($(date +%s) + minutes * 60))
run=0
trouble=0
while [ "$(date +%s)" -lt "$deadline" ]; do
  level=$((run % 9 + 1))
  seed=$((1000 + run))
  dir="$work/run$run"
  mkdir -p "$dir"
  python3 - "$dir" "$seed" "$frames" "$dump_every" <<'PY'
import random, sys
folder, seed, frames, dump_every = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rng = random.Random(seed)
RIGHT, LEFT, UP, DOWN, CTRL, SPACE, ENTER, ESC, PAUSE, A, Z = 205, 203, 200, 208, 29, 57, 28, 1, 197, 30, 44
lines = ["1 press %d" % RIGHT]
right_held = True
back_until = 0
for f in range(2, frames + 1):
    def tap(code):
        lines.append("%d tap %d" % (f, code))
    if right_held and rng.random() < 1 / 400:
        lines.append("%d release %d" % (f, RIGHT)); right_held = False
        back_until = f + rng.randint(10, 90)
        lines.append("%d press %d" % (f, LEFT))
    if not right_held and f >= back_until:
        lines.append("%d release %d" % (f, LEFT))
        lines.append("%d press %d" % (f, RIGHT)); right_held = True
    # The pointer on the Start button and a click now and then: a new game
    # from the main menu, a blow during a game.
    if f % dump_every == 0:
        lines.append("%d dump %s/dump%06d.json" % (f, folder, f))
    if f % 120 == 0:
        lines.append("%d move 400 212" % f)
        lines.append("%d click" % f)
        continue
    r = rng.random()
    if r < 1 / 40: tap(UP)
    elif r < 1 / 40 + 1 / 8: tap(CTRL)
    elif r < 0.155: tap(SPACE)
    elif r < 0.160: tap(rng.choice([A, Z, DOWN]))
    elif r < 0.1610: tap(ENTER)
    elif r < 0.1613: tap(ESC)
    elif r < 0.1616:
        tap(PAUSE)
        lines.append("%d tap %d" % (f + rng.randint(30, 300), PAUSE))
    elif r < 0.1650:
        lines.append("%d move %d %d" % (f, rng.randint(0, 800), rng.randint(0, 400)))
    elif r < 0.1660: tap(rng.randint(16, 50))  # a letter for the record entry
open(folder + "/script.txt", "w").write("\n".join(lines) + "\n")
PY
  nice -n 10 "$runner" --game-dir "$game" --seed "$seed" --start-level "$level" --frames "$frames" \
    --script "$dir/script.txt" >"$dir/stdout.txt" 2>"$dir/stderr.txt" &
  pid=$!
  start=$(date +%s)
  : >"$dir/rss.txt"
  while kill -0 "$pid" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null)
    [ -n "$rss" ] && echo "$(($(date +%s) - start)) $rss" >>"$dir/rss.txt"
    sleep 1
  done
  wait "$pid"
  rc=$?
  report=$(python3 - "$dir" "$rc" "$level" "$dump_every" <<'PY'
import glob, json, re, sys
folder, rc, level, dump_every = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
problems = []
err = open(folder + "/stderr.txt", errors="replace").read()
if rc != 0:
    problems.append("exit status %d" % rc)
for pattern in ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"):
    if pattern in err:
        problems.append("sanitizer report: " + pattern)
# Pause, the menus, the dialogs and the exit screen wait for the player and may last.
waiting = {3, 4, 6, 7, 8, 9, 10, 11, 12, 14, 17, 18, 19, 22, 25, 26}
last_sig, since, frame, states, levels = None, 0, 0, set(), set()
for path in sorted(glob.glob(folder + "/dump*.json")):
    try:
        d = json.load(open(path))
    except ValueError as e:
        problems.append("unreadable dump %s: %s" % (path, e)); continue
    frame = d["frame"]
    state = d["GameState"]
    states.add(state)
    if state == 2: levels.add(d["level"])
    hero = d.get("hero") or {}
    sig = (state, d.get("level"), d.get("score"), hero.get("X"), hero.get("Y"), hero.get("Life"))
    if sig != last_sig or state in waiting:
        last_sig, since = sig, frame
    elif frame - since > 2 * 60 * 60:
        problems.append("stuck in state %d since frame %d (%s)" % (state, since, sig))
        last_sig = None
samples = [tuple(map(int, l.split())) for l in open(folder + "/rss.txt") if l.strip()]
growth = 0
if len(samples) >= 4:
    # From a quarter of the run (the first level built, the sounds loaded) to its end.
    growth = (samples[-1][1] - samples[len(samples) // 4][1]) // 1024
    if growth > 64:
        problems.append("memory grew by %d MB after the first quarter of the run" % growth)
peak = max((kb for _, kb in samples), default=0) // 1024
with open(folder + "/../frames.txt", "a") as total:
    total.write("%d\n" % frame)
print("level %d: %d frames, states %s, levels played %s, peak RSS %d MB, growth %d MB%s" % (
    level, frame, sorted(states), sorted(levels), peak, growth,
    "" if not problems else "; TROUBLE: " + "; ".join(problems)))
sys.exit(1 if problems else 0)
PY
  )
  bad=$?
  echo "soak run $run ($(($(date +%s) - start)) s): $report"
  if [ "$bad" -ne 0 ]; then
    trouble=$((trouble + 1))
    tail -n 30 "$dir/stderr.txt"
  fi
  run=$((run + 1))
done

played=$(awk '{s += $1} END {print int(s / 3600)}' "$work/frames.txt" 2>/dev/null)
echo "soak: $run runs in $minutes minutes, ${played:-0} minutes of game time, $trouble in trouble"
if [ "$trouble" -ne 0 ]; then
  echo "soak: the runs are kept in $work"
  exit 1
fi
rm -rf "$work"
