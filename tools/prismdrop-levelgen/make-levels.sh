#!/bin/sh
# Remakes shipped levels from their requests: requests/N.txt becomes assets/Levels/N.txt and
# assets/Targets/LevelN.json, tuned by prismdrop-levelgen with the request's own seed. Prints one
# line a level with the generator's result; a level it could not make keeps its old files and
# makes the script fail, naming the level and where the attempts are logged.
#
#   tools/prismdrop-levelgen/make-levels.sh [BUILD_DIR] [FIRST [LAST]]   defaults: build, every request
#
# Needs BUILD_DIR/bin/prismdrop-levelgen. At most 4 levels are tuned at once (JOBS to change it).
set -eu

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
BUILD=${1:-$ROOT/build}
GEN=$BUILD/bin/prismdrop-levelgen
[ -x "$GEN" ] || { echo "make-levels: no $GEN; build it with: ninja -C $BUILD prismdrop-levelgen" >&2; exit 1; }

numbers=$(ls "$HERE/requests" | sed -n 's/^\([0-9][0-9]*\)\.txt$/\1/p' | sort -n)
first=${2:-0}
last=${3:-$first}
[ $# -ge 2 ] || last=1000000
case $first$last in *[!0-9]*) echo "make-levels: FIRST and LAST are level numbers" >&2; exit 2 ;; esac
numbers=$(echo "$numbers" | awk -v a="$first" -v b="$last" '$1 >= a && $1 <= b')
[ -n "$numbers" ] || { echo "make-levels: no requests between $first and $last" >&2; exit 1; }

jobs=${JOBS:-4}
case $jobs in '' | 0 | *[!0-9]*) echo "make-levels: JOBS must be a whole number above 0" >&2; exit 2 ;; esac
logs=$(mktemp -d)
# Each level is written beside its final place first, so a failed one leaves the shipped files.
echo "$numbers" | xargs -P "$jobs" -I {} sh -c '
  n=$1
  if "$2" --assets "$3/assets" "$4/requests/$n.txt" "$5/$n.txt" "$5/Level$n.json" \
       > "$5/$n.out" 2> "$5/$n.log"; then
    mv "$5/$n.txt" "$3/assets/Levels/$n.txt" && mv "$5/Level$n.json" "$3/assets/Targets/Level$n.json"
    echo "level $n: $(cat "$5/$n.out")"
  else
    echo "level $n: not made, see $5/$n.log" >&2
    exit 1
  fi' sh {} "$GEN" "$ROOT" "$HERE" "$logs" || { echo "make-levels: attempts kept in $logs" >&2; exit 1; }
rm -rf "$logs"
