#!/usr/bin/env bash
# dups_vs_jdupes.sh CORPUS [ROUNDS]
#
# Times `tidewick-report duplicates CORPUS` ("Zero size file" off, as jdupes
# leaves out empty files) against `jdupes -r CORPUS` on a warm cache, ROUNDS
# (default 3) rounds each, alternating, and compares the groups both found.
# The report runs with HOME and XDG_DATA_HOME in a throw-away folder, so it
# uses a prefix of its own and never the user's.
set -euo pipefail
corpus=${1:?usage: $0 CORPUS [ROUNDS]}
rounds=${2:-3}
here=$(cd "$(dirname "$0")/.." && pwd)
report=${REPORT:-$here/build/bin/tidewick-report}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share WINEPREFIX=
mkdir -p "$XDG_DATA_HOME"

find "$corpus" -type f -exec cat {} + > /dev/null   # warm the cache
"$report" duplicates "$corpus" > /dev/null 2>&1     # and the prefix
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
TIMEFORMAT=%R
for round in $(seq "$rounds"); do
    ours=$( { time "$report" duplicates "$corpus" > "$work/ours.tsv" 2> "$work/ours.err"; } 2>&1 )
    theirs=$( { time jdupes -r "$corpus" > "$work/jdupes.txt"; } 2>&1 )
    stages=$(grep -E '^(walk|narrow|hash)_ms' "$work/ours.err" | tr '\n' ' ')
    echo "round $round: tidewick ${ours}s ($stages) jdupes ${theirs}s ratio $(awk -v a="$theirs" -v b="$ours" 'BEGIN { printf "%.2f", a / b }')"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$here/bench/compare_dups.py" "$work/ours.tsv" "$work/jdupes.txt"
