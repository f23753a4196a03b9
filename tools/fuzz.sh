#!/usr/bin/env bash
# Builds the libFuzzer targets in build-asan/ (clang, sanitizers) and runs
# each on a scratch copy of its seed corpus.
#
#   tools/fuzz.sh [TARGET] [SECONDS]     all targets, or one; 60 s each
#
# CC and CXX choose the compilers of a first configure (default clang).
# LORVANTA_BUILD_LOCK names a lock file held (through flock) while it
# configures and builds, on machines where builds take turns; the fuzzing
# itself runs without it.
# Prints one line per target for tools/reliability.sh:
#   fuzz-summary: <target> runs=<executions> rate=<exec/s> seconds=<s> result=<ok|FAILED>
# and ends non-zero when any target failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=build-asan
only="${1:-}"
seconds="${2:-60}"

locked=()
[[ -n "${LORVANTA_BUILD_LOCK:-}" ]] && locked=(flock "$LORVANTA_BUILD_LOCK")
if ! grep -qs '^LORVANTA_FUZZ:BOOL=ON' "$build/CMakeCache.txt"; then
    CC="${CC:-clang}" CXX="${CXX:-clang++}" "${locked[@]}" cmake -S . -B "$build" -G Ninja \
        -DLORVANTA_SANITIZE=ON -DLORVANTA_FUZZ=ON >/dev/null
fi

mapfile -t targets < <(grep -v '^$' "$build/fuzzers.txt")
if [[ -n "$only" ]]; then
    if ! printf '%s\n' "${targets[@]}" | grep -qx "$only"; then
        echo "unknown fuzz target: $only (known: ${targets[*]})" >&2
        exit 2
    fi
    targets=("$only")
fi
"${locked[@]}" cmake --build "$build" -j2 --target "${targets[@]}"

export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
export QT_QPA_PLATFORM=offscreen
# Targets that save files flush them to disk on every input; in memory the
# flush costs nothing and the fuzzer runs many times faster.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
failed=0
for target in "${targets[@]}"; do
    work=$(mktemp -d)
    seeds="$root/fuzz/corpus/$target"
    corpora=("$work/corpus")
    mkdir -p "$work/corpus" "$work/artifacts"
    [[ -d "$seeds" ]] && corpora+=("$seeds")
    echo "== $target: ${seconds}s"
    start=$(date +%s)
    result=ok
    "$build/bin/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$work/artifacts/" "${corpora[@]}" \
        >"$work/log" 2>&1 || result=FAILED
    elapsed=$(($(date +%s) - start))
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -n1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log" | tail -n1)
    if [[ $result == FAILED ]]; then
        failed=1
        grep -E 'ERROR|round trip|^(first|second):|SUMMARY|Test unit written' "$work/log" |
            head -n 40 || tail -n 40 "$work/log"
        for input in "$work/artifacts"/*; do
            [[ -e "$input" ]] || continue
            echo "input: $input ($(stat -c %s "$input") bytes)"
            head -c 1024 "$input" | od -An -c | head -n 40
        done
        echo "log: $work/log"
    else
        rm -rf "$work"
    fi
    echo "fuzz-summary: $target runs=${runs:-0} rate=${rate:-0} seconds=$elapsed result=$result"
done
exit "$failed"
