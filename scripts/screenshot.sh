#!/usr/bin/env bash
# Writes docs/screenshot.png: builds the program when needed, runs it under Xvfb
# over a throw-away demo prefix (its own HOME, XDG folders and WINEPREFIX) laid
# out as Wine makes one for a desktop user: the profile's Desktop, Documents,
# Downloads, Music and Pictures are links into the throw-away home, Videos a
# link to the home itself. Junk lies on drive C: and in the home's folders; the
# program searches C:\ and pictures its window (it does that when
# TIDEWICK_SCREENSHOT names the picture file), so the picture shows the junk
# found through the links as part of C:.
#
# Usage: scripts/screenshot.sh [output.png]    (build folder: $TIDEWICK_BUILD_DIR, default build/)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${TIDEWICK_BUILD_DIR:-$root/build}
output=${1:-$root/docs/screenshot.png}
case "$output" in /*) ;; *) output=$PWD/$output ;; esac

"$root/scripts/install-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --target tidewick

source "$root/scripts/demo-prefix.sh"

# First start: creates the prefix (and the settings key) and searches an empty C:.
run_tidewick TIDEWICK_SCREENSHOT="$demo/first.png"
fill_demo_prefix

# Second start: the picture.
rm -f "$output"
mkdir -p "$(dirname "$output")"
run_tidewick TIDEWICK_SCREENSHOT="$output"
[ -s "$output" ] || { echo "no screenshot was written" >&2; exit 1; }
echo "wrote $output"
