#!/usr/bin/env bash
# Writes the pictures of the manual, docs/manual/images/*.png: builds the
# program when needed, runs it under Xvfb over a throw-away demo prefix with
# content for every tool (junk files, duplicates, start-up and uninstall
# entries, dead registry entries, files to wipe), and lets it open every tool
# in turn, run its search or listing, and picture it; then the settings
# dialog's tabs and the About dialog (the program does that when
# TIDEWICK_SCREENSHOT_DIR names the folder). Nothing is ever drawn by hand.
#
# Usage: scripts/manual-screenshots.sh [folder]    (build folder: $TIDEWICK_BUILD_DIR, default build/)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TIDEWICK_BUILD_DIR:-$root/build}
output=${1:-$root/docs/manual/images}
case "$output" in /*) ;; *) output=$PWD/$output ;; esac

"$root/scripts/install-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target tidewick

source "$root/scripts/demo-prefix.sh"

# First start: creates the prefix and the settings key.
run_tidewick TIDEWICK_SCREENSHOT="$demo/first.png"
fill_demo_prefix

mkdir -p "$output"
rm -f "$output"/*.png
run_tidewick TIDEWICK_SCREENSHOT_DIR="$output" \
    TIDEWICK_SCREENSHOT_PICK="$home/Documents/Private"
count=$(find "$output" -name '*.png' | wc -l)
[ "$count" -ge 15 ] || { echo "only $count pictures were written" >&2; exit 1; }
echo "wrote $count pictures into $output"
