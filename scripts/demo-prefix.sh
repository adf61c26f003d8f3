# Shared by scripts/screenshot.sh and scripts/manual-screenshots.sh (sourced):
# a throw-away demo machine with its own HOME, XDG folders and WINEPREFIX laid
# out as Wine makes one for a desktop user (the profile's Desktop, Documents,
# Downloads, Music and Pictures are links into the throw-away home, Videos a
# link to the home itself), a copy of the program, and demo content for every
# tool. Needs $root and $build.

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
home="$demo/home"

# demo_file <folder> <path below it> <size in bytes> [seed]: a file of that size;
# files made with the same seed have the same bytes.
demo_file() {
    mkdir -p "$(dirname "$1/$2")"
    if [ -n "${4:-}" ]; then
        head -c "$3" < <(yes "$4") > "$1/$2"
    else
        head -c "$3" /dev/zero > "$1/$2"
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
    # The links Wine makes for the user's shell folders, into the (throw-away) home.
    local folder
    for folder in Desktop Documents Downloads Music Pictures; do
        mkdir -p "$home/$folder"
        rm -rf "${profile:?}/$folder"
        ln -s "$home/$folder" "$profile/$folder"
    done
    rm -rf "${profile:?}/Videos"
    ln -s "$home" "$profile/Videos"

    # Junk files for the drive cleaner, on C: and in the home's folders.
    demo_file "$drive_c" "users/demo/AppData/Local/Temp/~DF3A1B.tmp" 16384
    demo_file "$drive_c" "users/demo/AppData/Local/Temp/setup-4411.tmp" 2359296
    demo_file "$drive_c" "windows/temp/install.chk" 512
    demo_file "$drive_c" "windows/temp/scandisk.log" 1900
    demo_file "$home" "Documents/Budget 2024.xls.bak" 48640
    demo_file "$home" "Documents/Letters/letter.old" 3072
    demo_file "$home" "Documents/Letters/~letter.wbk" 22016
    demo_file "$home" "Pictures/Holiday/Thumbs.db" 131072
    demo_file "$home" "Downloads/driver-setup.tmp" 409600
    demo_file "$home" "Projects/viewer/build/core.dmp" 7340032
    printf 'not junk\n' > "$home/Documents/notes.txt"
    # Duplicates: the same bytes under several names.
    demo_file "$home" "Pictures/Holiday/beach.jpg" 183000 beach
    demo_file "$home" "Pictures/Backup/beach (copy).jpg" 183000 beach
    demo_file "$home" "Downloads/IMG_2041.jpg" 183000 beach
    demo_file "$home" "Documents/report.doc" 64000 report
    demo_file "$home" "Desktop/report final.doc" 64000 report
    demo_file "$home" "Music/theme.mp3" 512000 theme
    demo_file "$home" "Downloads/theme.mp3" 512000 theme
    # Files for the file wiper (its picker answers this folder).
    demo_file "$home" "Documents/Private/passwords.txt" 900 secret
    demo_file "$home" "Documents/Private/old bank letter.pdf" 42000 bank
    # Shortcuts written by Wine (the test fixtures): two whose targets are gone, one that works.
    local lnk="$root/tests/fixtures/wine-lnk"
    cp "$lnk/missing-target.lnk" "$home/Desktop/Removed App.lnk"
    cp "$lnk/sample.lnk" "$home/Desktop/Sample App.lnk"
    cp "$lnk/folder.lnk" "$home/Desktop/Programs.lnk"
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
