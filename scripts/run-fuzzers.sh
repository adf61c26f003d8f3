#!/usr/bin/env bash
# Builds the libFuzzer targets (the "fuzz" preset) and runs each over its
# committed corpus (tests/fuzz/corpus/<name>/) for a while, under AddressSanitizer
# and UndefinedBehaviorSanitizer. New inputs go to a scratch folder, so the
# committed corpus only changes by hand. A crash, leak or hang fails the script
# and leaves the input as crash-*/leak-*/timeout-* in the scratch folder.
#   scripts/run-fuzzers.sh [SECONDS_PER_TARGET] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-20}"
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

if [ $# -gt 0 ]; then
    targets=("$@")
else
    mapfile -t targets < <(sed -n '/"name": "fuzz"/,/]/p' CMakePresets.json | grep -o '"[a-z_]*_fuzzer"' | tr -d '"' | sort -u)
fi
[ ${#targets[@]} -gt 0 ] || { echo "run-fuzzers: no fuzz targets found" >&2; exit 2; }

scratch="$(mktemp -d /tmp/tidewick-fuzz-XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
# One target per core at a time; each writes its verdict beside its log.
run_target() {
    local target="$1" name="${1%_fuzzer}"
    local corpus="tests/fuzz/corpus/$name" dict="tests/fuzz/$name.dict"
    mkdir -p "$scratch/$name"
    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$scratch/$name/")
    [ -f "$dict" ] && args+=(-dict="$dict")
    if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "build-fuzz/bin/$target" "${args[@]}" "$scratch/$name" "$corpus" >"$scratch/$name.log" 2>&1; then
        echo "== $target: ${seconds}s over $corpus: $(grep -E '^(#[0-9]+.*DONE|Done)' "$scratch/$name.log" | tail -n 1)"
    else
        touch "$scratch/$name.failed"
        echo "== $target: FAILED" >&2
        tail -n 40 "$scratch/$name.log" >&2
        ls "$scratch/$name" >&2 || true
    fi
}
parallel="$(nproc)"
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
        wait -n || true
    done
    run_target "$target" &
done
wait
failed=()
for target in "${targets[@]}"; do
    [ -e "$scratch/${target%_fuzzer}.failed" ] && failed+=("$target")
done
if [ ${#failed[@]} -gt 0 ]; then
    trap - EXIT
    echo "run-fuzzers: failed: ${failed[*]}; their inputs are kept in $scratch" >&2
    exit 1
fi
echo "run-fuzzers: ${#targets[@]} targets ran ${seconds}s each without a finding"
