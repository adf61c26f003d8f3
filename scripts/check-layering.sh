#!/usr/bin/env bash
# Fails with the offending lines when a source file includes against the
# dependency direction (a folder including a folder above it) or when a core
# file (anything outside src/ui and src/app) includes a Qt header.
#
#   app -> ui -> {cleaner, system, startup, filetools} -> config -> common
#   common: tool, search -> machine -> shell -> {fs, registry} -> base
#   report (headless, no Qt) -> {cleaner, system, startup, filetools} -> ...
set -euo pipefail
cd "$(dirname "$0")/../src"

common_below() {
    case "$1" in
        base)     echo "base" ;;
        fs)       echo "fs base" ;;
        registry) echo "registry base" ;;
        shell)    echo "shell fs registry base" ;;
        machine)  echo "machine shell fs registry base" ;;
        search)   echo "search machine shell fs registry base" ;;
        tool)     echo "tool search machine shell fs registry base" ;;
    esac
}

# The top-level folders a folder may include from ("common/x" for common's layers).
allowed() {
    local all_common="common/base common/fs common/registry common/shell common/machine common/search common/tool"
    local tools="cleaner system startup filetools"
    case "$1" in
        common/*)
            local out=""
            for layer in $(common_below "${1#common/}"); do out+="common/$layer "; done
            echo "$out" ;;
        config) echo "config $all_common" ;;
        cleaner|system|startup|filetools) echo "$1 config $all_common" ;;
        report) echo "report $tools config $all_common" ;;
        ui)     echo "ui $tools config $all_common" ;;
        app)    echo "app ui $tools config $all_common" ;;
        *)      echo "" ;;
    esac
}

# The layer of a path below src/: "common/<layer>" or the top-level folder.
layer_of() {
    case "$1" in
        common/*/*) local rest=${1#common/}; echo "common/${rest%%/*}" ;;
        *) echo "${1%%/*}" ;;
    esac
}

failures=0
while IFS= read -r file; do
    from=$(layer_of "$file")
    permitted=" $(allowed "$from") "
    while IFS=: read -r number line; do
        target=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/' <<<"$line")
        # Includes beside the file ("screenshotdemo.h") stay in its folder.
        [[ "$target" == */* ]] || continue
        to=$(layer_of "$target")
        if [[ "$permitted" != *" $to "* ]]; then
            echo "src/$file:$number: $from may not include $to: $line"
            failures=$((failures + 1))
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
    case "$from" in
        ui|app) ;;
        *)
            while IFS= read -r hit; do
                echo "src/$file:$hit: Qt header outside ui/ and app/"
                failures=$((failures + 1))
            done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<Q' "$file" || true)
            ;;
    esac
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||' | sort)

if [ "$failures" -ne 0 ]; then
    echo "layering check: $failures include(s) against the dependency direction" >&2
    exit 1
fi
echo "layering check: every include follows the dependency direction"
