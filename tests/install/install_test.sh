#!/usr/bin/env bash
# Installs the build into a temporary prefix and starts the installed program
# under the offscreen platform with a throw-away HOME: the installation holds
# the program, the report, a valid desktop entry, the icons, the example skin
# and the manual; the program shows its window and keeps config, the store and
# deleted in the user's data folder, not beside the installed executable.
#
# Usage: install_test.sh BUILD_FOLDER
set -euo pipefail

build=$1
work=$(mktemp -d /tmp/tidewick-install.XXXXXX)
trap 'rm -rf "$work"' EXIT
prefix="$work/usr"
home="$work/home"
mkdir -p "$home" "$work/runtime"
chmod 700 "$work/runtime"

fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" > "$work/install.log" || { cat "$work/install.log" >&2; fail "cmake --install"; }

for file in bin/tidewick bin/tidewick-report \
            share/applications/brindlewharf-tidewick.desktop \
            share/icons/hicolor/scalable/apps/brindlewharf-tidewick.svg \
            share/brindlewharf-tidewick/skins/Sandbar.qss \
            share/doc/brindlewharf-tidewick/manual/index.html; do
    [ -s "$prefix/$file" ] || fail "not installed: $file"
done
for size in 16 22 24 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/brindlewharf-tidewick.png"
    [ -s "$png" ] || fail "not installed: $png"
    # The PNG header holds width and height as big-endian numbers at bytes 16..23.
    read -r -a b <<< "$(od -An -tu1 -j16 -N8 "$png")"
    width=$(( (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3] ))
    height=$(( (b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7] ))
    [ "$width" = "$size" ] && [ "$height" = "$size" ] || fail "$png is ${width}x${height}, not ${size}x${size}"
done
[ -x "$prefix/bin/tidewick" ] || fail "bin/tidewick is not executable"

if command -v desktop-file-validate > /dev/null; then
    out=$(desktop-file-validate "$prefix/share/applications/brindlewharf-tidewick.desktop" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate says: $out"
else
    fail "desktop-file-validate is missing (scripts/install-deps.sh installs desktop-file-utils)"
fi

# A fresh user: only HOME, no XDG folders, no WINEPREFIX. The sanitizers'
# settings of a sanitizer build pass through (their leak suppressions).
sanitizers=()
for variable in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!variable:-}" ] && sanitizers+=("$variable=${!variable}")
done
run() {
    env -i PATH="$PATH" USER=tester LANG=C.UTF-8 HOME="$home" XDG_RUNTIME_DIR="$work/runtime" \
        QT_QPA_PLATFORM=offscreen "${sanitizers[@]}" "$@"
}
run TIDEWICK_SCREENSHOT="$work/window.png" timeout 120 "$prefix/bin/tidewick" > "$work/run.log" 2>&1 \
    || { cat "$work/run.log" >&2; fail "the installed program did not end well"; }
[ -s "$work/window.png" ] || { cat "$work/run.log" >&2; fail "the installed program showed no window"; }

data="$home/.local/share/brindlewharf-tidewick"
for folder in config "config/Disabled Registry" deleted prefix; do
    [ -d "$data/$folder" ] || fail "no $folder in the user's data folder"
done
[ -e "$prefix/bin/config" ] && fail "config was written beside the installed executable"
[ -e "$prefix/bin/deleted" ] && fail "deleted was written beside the installed executable"
# The window creates the settings key; the report never writes the registry.
grep -q 'Brindlewharf\\\\Tidewick 2.4' "$data/prefix/user.reg" || fail "no settings key in the prefix"

# The report uses the same program folder: it writes the wildcard file again.
rm -f "$data/config/ext.ini"
run timeout 120 "$prefix/bin/tidewick-report" junk 'C:\' > "$work/report.out" 2> "$work/report.err" \
    || { cat "$work/report.err" >&2; fail "tidewick-report"; }
[ -f "$data/config/ext.ini" ] || fail "the report did not find its config in the user's data folder"
[ -e "$prefix/bin/config" ] && fail "the report wrote config beside the installed executable"

echo "installed into $prefix and started: config in $data"
