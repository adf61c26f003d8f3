#!/usr/bin/env bash
# tidewick-report junk D:\ lists the same files as walk_bench over the same tree:
# the report runs the drive cleaner's whole search (path list, wildcards,
# exceptions, rows), walk_bench the bare walk with the same default wildcards.
# Usage: junk_report_test.sh BIN_FOLDER MAKE_TREE_SCRIPT
set -euo pipefail
bin=$1
make_tree=$2

scratch=$(mktemp -d /tmp/tidewick-report-test-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home XDG_DATA_HOME=$scratch/home/.local/share XDG_CONFIG_HOME=$scratch/home/.config
export WINEPREFIX=$scratch/prefix
mkdir -p "$XDG_DATA_HOME"
tree=$scratch/tree
"$make_tree" "$tree" 3000 20 7 >/dev/null

# The first run creates the prefix; drive D: is then the tree.
"$bin/tidewick-report" junk 'C:\' >/dev/null 2>&1
ln -s "$tree" "$WINEPREFIX/dosdevices/d:"

"$bin/tidewick-report" junk 'D:\' >"$scratch/report.tsv" 2>"$scratch/report.err"
head -n 1 "$scratch/report.tsv" | grep -qx $'checked\tFile\tSize\treal size' || {
    echo "unexpected header: $(head -n 1 "$scratch/report.tsv")"; exit 1; }
grep -q '^rows: ' "$scratch/report.err" || { echo "no rows: line on standard error"; exit 1; }
grep -q '^ms: ' "$scratch/report.err" || { echo "no ms: line on standard error"; exit 1; }

tail -n +2 "$scratch/report.tsv" | cut -f 2 | sed -e 's|^D:\\||' -e 's|\\|/|g' -e "s|^|$tree/|" | sort >"$scratch/report.list"
"$bin/walk_bench" "$tree" --list | grep "^/" | sort >"$scratch/walk.list"

rows=$(wc -l <"$scratch/report.list")
[ "$rows" -gt 0 ] || { echo "the report found nothing"; exit 1; }
grep -qx "rows: $rows" "$scratch/report.err" || { echo "rows: line does not count the $rows rows"; exit 1; }
if ! diff -u "$scratch/walk.list" "$scratch/report.list"; then
    echo "the report and walk_bench list different files"
    exit 1
fi
echo "both list the same $rows files"
