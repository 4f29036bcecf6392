#!/usr/bin/env bash
# Runs one player script with the scripted client in a data folder of its own and checks the exit
# status: 0, or the one the script names in a line "# exit status: N" (for the tests of the
# script language itself). Lines "# setting: KEY=N" store whole-number settings before the game
# starts (such as DeveloperKeys=1 for the developer keys).
# Usage: run_flow.sh PRISMDROP ASSETS SCRIPT
set -u
game=$1 assets=$2 script=$3
expected=$(sed -n 's/^# exit status: \([0-9]\)$/\1/p' "$script" | head -n 1)
expected=${expected:-0}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
settings=$(sed -n 's/^# setting: \([A-Za-z0-9.]*\)=\([0-9]*\)$/"\1": {"int": \2}/p' "$script" | paste -sd, -)
if [ -n "$settings" ]; then
  printf '{"format": 1, "values": {%s}}\n' "$settings" > "$data/settings.json"
fi
"$game" --offscreen --assets "$assets" --data "$data" --seed 1 --script "$script"
status=$?
if [ "$status" -ne "$expected" ]; then
  echo "run_flow: $script ended with exit status $status, expected $expected" >&2
  exit 1
fi
exit 0
