#!/usr/bin/env bash
# Runs one player script with the scripted client in a data folder of its own and checks the exit
# status: 0, or the one the script names in a line "# exit status: N" (for the tests of the
# script language itself).
# Usage: run_flow.sh PRISMDROP ASSETS SCRIPT
set -u
game=$1 assets=$2 script=$3
expected=$(sed -n 's/^# exit status: \([0-9]\)$/\1/p' "$script" | head -n 1)
expected=${expected:-0}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$game" --offscreen --assets "$assets" --data "$data" --seed 1 --script "$script"
status=$?
if [ "$status" -ne "$expected" ]; then
  echo "run_flow: $script ended with exit status $status, expected $expected" >&2
  exit 1
fi
exit 0
