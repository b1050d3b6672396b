#!/usr/bin/env bash
# CI: installs the two Debian packages that scripts/build-deb.sh wrote into
# this machine's system (root: apt-get), starts the installed game headless
# the way the desktop launcher starts it, plays a few frames with the
# installed runner, checks the score server's systemd unit, and removes both
# packages again, leaving nothing behind. Not part of the README's test
# command: it needs root and changes the system.
set -euo pipefail
cd "$(dirname "$0")/.."
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-deb/CMakeCache.txt)
# A player's PATH on Debian holds /usr/games, where the game is installed.
export PATH=$PATH:/usr/games
game_deb=$PWD/dist/grimvale_${version}_amd64.deb
scores_deb=$PWD/dist/grimvale-scores_${version}_amd64.deb
work=$(mktemp -d /tmp/grimvale-deb.XXXXXX)
export DEBIAN_FRONTEND=noninteractive
removed=0
cleanup() {
  if [ $removed -eq 0 ]; then
    apt-get purge -y -qq grimvale grimvale-scores >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "check-deb: $*" >&2
  exit 1
}

apt-get install -y -qq "$game_deb" "$scores_deb" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  fail "apt-get install failed"
}

# The launcher's command, as the desktop runs it, on SDL's dummy drivers; a
# termination request ends it cleanly (status 0).
launcher=/usr/share/applications/grimvale.desktop
command=$(sed -n 's/^Exec=//p' "$launcher")
[ "$command" = grimvale ] || fail "unexpected launcher command: $command"
command -v "$command" >/dev/null || fail "$command is not on the PATH"
desktop-file-validate "$launcher" || fail "the installed launcher is not valid"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$command" --data-dir "$work/saves" >"$work/game.log" 2>&1 &
pid=$!
for _ in $(seq 1 50); do
  [ -f "$work/saves/settings.dat" ] && break
  sleep 0.2
done
sleep 1
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
[ $status -eq 0 ] || {
  cat "$work/game.log"
  fail "the installed game ended with status $status"
}
[ -s "$work/saves/settings.dat" ] || fail "the installed game wrote no settings"

# The installed runner on a game folder of its own (the installed tree stays
# untouched): the main menu's picture after 30 frames.
mkdir -p "$work/game/data"
ln -s /usr/share/grimvale/sound "$work/game/sound"
ln -s /usr/share/grimvale/wdata "$work/game/wdata"
for f in /usr/share/grimvale/data/*; do ln -s "$f" "$work/game/data/"; done
grimvale-headless --game-dir "$work/game" --seed 1 --frames 30 --screenshot "30:$work/menu.png" \
  --save-recording "$work/menu.rec" >"$work/runner.log" 2>&1 || {
  cat "$work/runner.log"
  fail "the installed runner failed"
}
[ -s "$work/menu.png" ] || fail "the installed runner wrote no screenshot"

# The installed verifier, beside the server, replays that recording on the
# installed assets to its last frame: the menu claims no score, so it is
# unverified, but all 30 frames were played.
verdict=$(grimvale-verify --score 1 --name-hex 41 --country-hex 41 <"$work/menu.rec" 2>&1) || true
case $verdict in
  "unverified 30 "*) ;;
  *) fail "the installed verifier did not replay the recording: $verdict" ;;
esac

# The unit: known to systemd's checker, and the server it starts answers.
systemd-analyze verify /lib/systemd/system/grimvale-scores.service || fail "systemd-analyze verify failed"
grimvale-scores --port 0 --db "$work/scores.db" --secret "$work/scores.secret" >"$work/scores.log" 2>&1 &
server=$!
sleep 1
kill -TERM "$server"
wait "$server" || fail "the installed score server did not stop cleanly"

apt-get purge -y -qq grimvale grimvale-scores >"$work/remove.log" 2>&1 || {
  cat "$work/remove.log"
  fail "apt-get purge failed"
}
removed=1
for path in /usr/games/grimvale /usr/games/grimvale-headless /usr/bin/grimvale-scores /usr/bin/grimvale-verify \
  /usr/share/grimvale \
  /lib/systemd/system/grimvale-scores.service /usr/share/doc/grimvale /usr/share/doc/grimvale-scores; do
  [ ! -e "$path" ] || fail "$path is left after the removal"
done
echo "check-deb: installed, started, verified and removed grimvale $version and grimvale-scores $version"
