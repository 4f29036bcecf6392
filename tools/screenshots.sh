#!/bin/sh
# Writes the README's screenshots into docs/screenshots/ with the offscreen tools of a finished
# build: the start screen, the level map and a level being played at 9:16, 3:4 and 9:20 (the
# client drawn offscreen),
# the showcase board (prismdrop-board), the missions panel (the scripted client) and two popups
# (prismdrop-panels). Nothing is built; every run is seeded
# and uses fresh data folders, so the pictures come out the same for the same code and assets.
#
#   tools/screenshots.sh [BUILD_DIR]        default: build
#
# Needs BUILD_DIR/bin/prismdrop, prismdrop-board and prismdrop-panels (make build).
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
BIN=$BUILD/bin
OUT=$ROOT/docs/screenshots

for tool in prismdrop prismdrop-board prismdrop-panels; do
  [ -x "$BIN/$tool" ] || { echo "screenshots: no $BIN/$tool; build it first (make build)" >&2; exit 1; }
done
mkdir -p "$OUT"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The client offscreen, 30 frames unless a later --frames says otherwise, with a data folder of
# its own (its embedded server too).
client() {
  data=$1 out=$2
  shift 2
  "$BIN/prismdrop" --offscreen --frames 30 --seed 1 --data "$data" --screenshot "$OUT/$out" "$@" \
    > "$work/$out.log" 2>&1 || { cat "$work/$out.log" >&2; exit 1; }
}

mkdir "$work/start"
client "$work/start" start.png

# The map of a player who has won the first six levels, so that stars and the way ahead show.
mkdir "$work/map"
{
  echo '{"format": 1, "values": {'
  for n in 1 2 3 4 5 6; do
    echo "\"Level.00$n.StarsCount\": {\"int\": $(( (n % 3) + 1 ))},"
  done
  echo '"Lauched": {"int": 1}, "Lifes": {"int": 5}}}'
} > "$work/map/settings.json"
client "$work/map" map.png --scene game

# Level 0 shows every cell kind; square, so that no empty band frames the board.
"$BIN/prismdrop-board" --level 0 --seed 1 --size 480x480 "$OUT/board.png" > "$work/board.log" 2>&1 ||
  { cat "$work/board.log" >&2; exit 1; }

# Level 2 being played: the developer setting "OpenLevelTest" opens the chosen level at once.
mkdir "$work/level"
level_settings='{"format": 1, "values": {"Level.001.StarsCount": {"int": 3}, "OpenLevel": {"int": 2},
  "OpenLevelTest": {"int": 1}, "Lauched": {"int": 1}, "Lifes": {"int": 5}}}'
echo "$level_settings" > "$work/level/settings.json"
client "$work/level" level.png --scene game --frames 300
# The same level on a tablet's 3:4 screen and a tall phone's 9:20: the board fits between the
# panels on every shape.
for shape in 720x960:level-3x4 432x960:level-9x20; do
  rm -rf "$work/level-shape"
  mkdir "$work/level-shape"
  echo "$level_settings" > "$work/level-shape/settings.json"
  client "$work/level-shape" "${shape#*:}.png" --scene game --frames 300 --size "${shape%%:*}"
done

# The missions panel of a new player, filled from the embedded server's mission record, played
# to with the scripted client.
mkdir "$work/missions"
printf '%s\n' 'wait 1' 'tap Play' 'until /scene game 10' 'tap Missions' \
  'until /panels ["Missions"] 3' 'wait 1' "screenshot $OUT/missions.png" > "$work/missions.txt"
"$BIN/prismdrop" --offscreen --seed 1 --data "$work/missions" --script "$work/missions.txt" \
  > "$work/missions.log" 2>&1 || { cat "$work/missions.log" >&2; exit 1; }

"$BIN/prismdrop-panels" "$work/panels" > "$work/panels.log" 2>&1 ||
  { cat "$work/panels.log" >&2; exit 1; }
cp "$work/panels/MenuPlay.png" "$OUT/level-popup.png"
cp "$work/panels/MenuComplete.png" "$OUT/complete.png"

echo "screenshots: start, map, board, level, level-3x4, level-9x20, missions, level-popup and complete.png written to $OUT"
