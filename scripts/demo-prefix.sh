# Shared by scripts/screenshot.sh and scripts/manual-screenshots.sh (sourced):
# a throw-away demo machine with its own HOME, XDG folders and WINEPREFIX, a
# copy of the program, and demo content for every tool. Needs $root, $build.

demo=$(mktemp -d /tmp/tidewick-demo.XXXXXX)
trap 'rm -rf "$demo"' EXIT
mkdir -p "$demo/home/.local/share" "$demo/home/.config" "$demo/runtime" "$demo/program"
chmod 700 "$demo/runtime"
# The program folder (config/ and deleted/ are created beside the executable).
cp "$build/bin/tidewick" "$demo/program/tidewick"

# run_tidewick VAR=VALUE...: the program under Xvfb on the demo machine.
run_tidewick() {
    env -i PATH="$PATH" USER=demo LANG=C.UTF-8 \
        HOME="$demo/home" XDG_DATA_HOME="$demo/home/.local/share" XDG_CONFIG_HOME="$demo/home/.config" \
        XDG_RUNTIME_DIR="$demo/runtime" WINEPREFIX="$demo/prefix" QT_QPA_PLATFORM=xcb "$@" \
        xvfb-run -a -s "-screen 0 1024x768x24" "$demo/program/tidewick"
}

drive_c="$demo/prefix/drive_c"
profile="$drive_c/users/demo"

# demo_file <path below drive_c> <size in bytes> [seed]: a file of that size;
# files made with the same seed have the same bytes.
demo_file() {
    mkdir -p "$(dirname "$drive_c/$1")"
    if [ -n "${3:-}" ]; then
        head -c "$2" < <(yes "$3") > "$drive_c/$1"
    else
        head -c "$2" /dev/zero > "$drive_c/$1"
    fi
}

# insert_values <hive> <key as written in the hive> <value lines...>: adds
# values to an existing key of a Wine registry file, after its header lines.
insert_values() {
    local hive=$1 key=$2
    shift 2
    local values
    values=$(printf '%s\n' "$@")
    awk -v key="[$key]" -v values="$values" '
        inside && !/^#/ { print values; inside = 0 }
        { print }
        index($0, key) == 1 { inside = 1 }
        END { if (inside) print values }
    ' "$hive" > "$hive.new" && mv "$hive.new" "$hive"
}

# fill_demo_prefix: content for every tool (call after a first start made the prefix).
fill_demo_prefix() {
    printf 'System\n' > "$drive_c/.windows-label"
    printf '5E1A7C3D\n' > "$drive_c/.windows-serial"
    # Junk files for the drive cleaner.
    demo_file "users/demo/AppData/Local/Temp/~DF3A1B.tmp" 16384
    demo_file "users/demo/AppData/Local/Temp/setup-4411.tmp" 2359296
    demo_file "users/demo/Documents/Budget 2024.xls.bak" 48640
    demo_file "users/demo/Documents/Letters/letter.old" 3072
    demo_file "users/demo/Documents/Letters/~letter.wbk" 22016
    demo_file "users/demo/Pictures/Holiday/Thumbs.db" 131072
    demo_file "users/demo/Projects/viewer/build/core.dmp" 7340032
    demo_file "users/demo/Projects/viewer/src/main.cpp.~1~" 5120
    demo_file "windows/temp/install.chk" 512
    demo_file "windows/temp/scandisk.log" 1900
    [ -d "$profile/Desktop" ] || mkdir -p "$profile/Desktop"
    printf 'not junk\n' > "$profile/Documents/notes.txt"
    # Duplicates: the same bytes under several names.
    demo_file "users/demo/Pictures/Holiday/beach.jpg" 183000 beach
    demo_file "users/demo/Pictures/Backup/beach (copy).jpg" 183000 beach
    demo_file "users/demo/Downloads/IMG_2041.jpg" 183000 beach
    demo_file "users/demo/Documents/report.doc" 64000 report
    demo_file "users/demo/Desktop/report final.doc" 64000 report
    demo_file "users/demo/Music/theme.mp3" 512000 theme
    demo_file "users/demo/Downloads/theme.mp3" 512000 theme
    # Files for the file wiper (its picker answers this folder).
    demo_file "users/demo/Documents/Private/passwords.txt" 900 secret
    demo_file "users/demo/Documents/Private/old bank letter.pdf" 42000 bank
    # Exceptions of the drive cleaner (the settings dialog's lists).
    mkdir -p "$demo/program/config"
    printf 'desktop.ini\r\nkeep.tmp\r\n' > "$demo/program/config/fileexcl.ini"
    printf '\\Projects\\archive\\\r\n' > "$demo/program/config/fldrexcl.ini"
    # Registry: start-up entries, installed software, dead entries for the registry cleaner.
    local hkcu="$demo/prefix/user.reg" hklm="$demo/prefix/system.reg"
    insert_values "$hkcu" 'Software\\Microsoft\\Windows\\CurrentVersion\\Run' \
        '"Photo Sync"="C:\\Program Files\\Photo Sync\\sync.exe /tray"' \
        '"Updater"="C:\\Program Files\\Viewer\\update.exe /background"'
    insert_values "$hklm" 'Software\\Microsoft\\Windows\\CurrentVersion\\Run' \
        '"Sound Panel"="C:\\windows\\soundpanel.exe"'
    cat >> "$hklm" <<'REG'

[Software\\Classes\\.zzq] 1700000000

[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\PhotoSync] 1700000000
"DisplayName"="Photo Sync 3.2"
"UninstallString"="C:\\Program Files\\Photo Sync\\uninstall.exe"

[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Viewer] 1700000000
"DisplayName"="Viewer 1.0"
"UninstallString"="C:\\Program Files\\Viewer\\uninst.exe"

[Software\\Viewer\\Settings] 1700000000
"LastFile"="C:\\users\\demo\\Documents\\gone.txt"
"Plugin"="C:\\Program Files\\Viewer\\plugins\\old.dll"
REG
}
