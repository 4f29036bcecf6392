#!/bin/sh
# Writes the table of the shipped levels into assets/Levels/README.md: for every level its goal,
# its limit, its obstacles, and the autoplay bot's win rate and average stars over RUNS runs
# (seeds 1 .. RUNS, in the bot's fast mode, so the table comes out the same every time for the
# same levels and code), and the plot of the win rates, docs/level-win-rate.png (kept out of the
# game data). Fails, naming the level, when a bot win ended without a star or a win rate leaves
# the difficulty curve's bounds (90 % for levels 1 to 15, 20 % for every level).
#
#   tools/level-table.sh [BUILD_DIR] [RUNS]        defaults: build, 200
#
# Needs BUILD_DIR/bin/prismdrop-sim (ninja -C BUILD_DIR prismdrop-sim). Levels run in parallel,
# one per processor up to 4, or JOBS at a time when set (JOBS=2 tools/level-table.sh).
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-$ROOT/build}
RUNS=${2:-200}
SIM=$BUILD/bin/prismdrop-sim
LEVELS=$ROOT/assets/Levels
README=$LEVELS/README.md
START='<!-- level-table:start -->'
END='<!-- level-table:end -->'

case $RUNS in '' | *[!0-9]*) echo "level-table: RUNS must be a whole number" >&2; exit 2 ;; esac
[ -x "$SIM" ] || { echo "level-table: no $SIM; build it with: ninja -C $BUILD prismdrop-sim" >&2; exit 1; }
grep -q "^$START\$" "$README" && grep -q "^$END\$" "$README" ||
  { echo "level-table: $README lacks the lines $START and $END" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Level numbers 1 and up (level 0 is the showcase the map never opens).
numbers=$(ls "$LEVELS" | sed -n 's/^\([0-9][0-9]*\)\.txt$/\1/p' | sort -n | awk '$1 > 0')
[ -n "$numbers" ] || { echo "level-table: no levels in $LEVELS" >&2; exit 1; }

# One JSON line per level: {"level":"Levels/3","runs":200,"winRate":0.9,"avgStars":2.1,...}
cpus=$(nproc 2>/dev/null || echo 2)
jobs=${JOBS:-$((cpus < 4 ? cpus : 4))}
case $jobs in '' | 0 | *[!0-9]*) echo "level-table: JOBS must be a whole number above 0" >&2; exit 2 ;; esac
echo "$numbers" | xargs -P "$jobs" -I {} sh -c \
  '"$1" --assets "$2" --autoplay --fast --level Levels/{} --runs "$3" --seed 1 > "$4/{}.json"' \
  sh "$SIM" "$ROOT/assets" "$RUNS" "$work"

# The goal and limit of a level file, as table cells: "collect 20 orange, 15 green | 25 moves".
describe() {
  awk '
    BEGIN { split("red orange yellow green blue purple", colour, " ")
            split("acorn cherry", ingredient, " "); split("acorns cherries", ingredients, " ") }
    /^MODE/          { mode = $2 }
    /^LIMIT/         { split($2, l, "/"); kind = l[1]; limit = l[2] }
    /^STARS/         { split($2, s, "/"); score = s[1] }
    /^COLLECT COUNT / { n = split($3, counts, "/") }
    /^COLLECT ITEMS / { split($3, items, "/") }
    /^[0-9][0-9]/    { for (i = 1; i <= NF; i++) {
                         c = substr($i, 1, 1); if (c == "2") blocks += 1; if (c == "5") blocks += 2
                         o = substr($i, 2, 1)
                         if (c != "0" && c != "3" && c != "4" && c != "6" && c != "7")
                           seen[o == "3" ? 1 : o == "4" ? 2 : o == "6" ? 3 : o == "7" ? 4 : 0]++ } }
    END {
      if (mode == 0) goal = "score " score
      else if (mode == 3) goal = "clear " blocks " block layers"
      else {
        goal = (mode == 1 ? "collect " : "bring down ")
        for (i = 1; i <= n; i++)
          goal = goal (i > 1 ? ", " : "") counts[i] " " (mode == 1 ? colour[items[i]] : \
                 (counts[i] == 1 ? ingredient[items[i]] : ingredients[items[i]]))
      }
      split("wire solid indestructible thriving", kinds, " ")
      for (k = 1; k <= 4; k++)
        if (seen[k]) obstacles = obstacles (obstacles ? ", " : "") seen[k] " " kinds[k]
      printf "%s | %s | %s", goal, (kind == 1 ? limit " s" : limit " moves"),
             (obstacles ? obstacles : "none")
    }' "$1"
}

field() { sed -n "s/.*\"$1\":\([0-9.]*\).*/\1/p" "$2"; }

{
  echo "$START"
  echo "| level | goal | limit | obstacles (cells) | bot wins | bot stars |"
  echo "|---:|---|---|---|---:|---:|"
  for n in $numbers; do
    out=$work/$n.json
    win=$(field winRate "$out")
    stars=$(field avgStars "$out")
    [ -n "$win" ] || { echo "level-table: level $n: $(cat "$out")" >&2; exit 1; }
    echo "$n $win" >> "$work/rates.txt"
    printf '| %s | %s | %s %% | %s |\n' "$n" "$(describe "$LEVELS/$n.txt")" \
      "$(awk -v w="$win" 'BEGIN { printf "%.1f", w * 100 }')" "$stars"
  done
  echo "$END"
} > "$work/table.md"

# The table replaces whatever stood between the two marker lines.
awk -v table="$work/table.md" -v start="$START" -v end="$END" '
  $0 == start { while ((getline line < table) > 0) print line; skip = 1; next }
  $0 == end   { skip = 0; next }
  !skip' "$README" > "$work/README.md"
cp "$work/README.md" "$README"
python3 "$ROOT/tools/level-plot.py" "$work/rates.txt" "$ROOT/docs/level-win-rate.png"
echo "level-table: $(echo "$numbers" | wc -l) levels, $RUNS runs each, written to $README" \
  "and $ROOT/docs/level-win-rate.png"

# A win without a star leaves the next level locked on the map: the level's first star score
# must come down until every bot win earns one.
status=0
for n in $numbers; do
  starless=$(field starlessWins "$work/$n.json")
  if [ "${starless:-0}" != 0 ]; then
    echo "level-table: level $n: $starless bot wins ended without a star" >&2
    status=1
  fi
done
# The difficulty curve's bounds: the first levels teach and must be won nearly always, and no
# level may be so hard that the bot wins fewer than one run in five.
while read -r n win; do
  floor=$([ "$n" -le 15 ] && echo 0.9 || echo 0.2)
  if awk -v w="$win" -v f="$floor" 'BEGIN { exit !(w < f) }'; then
    echo "level-table: level $n: bot win rate $win is below the curve's bound $floor" >&2
    status=1
  fi
done < "$work/rates.txt"
exit $status
