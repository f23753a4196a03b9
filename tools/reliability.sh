#!/usr/bin/env bash
# The one command behind docs/reliability.md: runs the fuzz targets, the
# crash trials and the soak benchmark, and writes their figures into the
# document. Builds nothing; it uses what tools/fuzz.sh builds and the
# programs in $LORVANTA_BUILD_DIR/bin (default build/).
#
#   tools/reliability.sh
#
# Environment (defaults give the full run, a few hours on two cores):
#   LORVANTA_FUZZ_SECONDS   seconds per fuzz target (300)
#   LORVANTA_CRASH_TRIALS   crash trials (1000)
#   LORVANTA_SOAK_ARGS      arguments of soak_bench: executions, rebuilds,
#                           plugin queries (empty: 10,000 each)
#   LORVANTA_RELIABILITY_OUT  the document to write (docs/reliability.md)
#   LORVANTA_BUILD_LOCK     a lock file held while tools/fuzz.sh runs (it
#                           builds its targets first), on machines where
#                           builds take turns through flock
#
# Exits non-zero when a part failed or could not run; the document is
# written either way and says which.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LORVANTA_BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$root/$build"
fuzz_seconds="${LORVANTA_FUZZ_SECONDS:-300}"
trials="${LORVANTA_CRASH_TRIALS:-1000}"
soak_args="${LORVANTA_SOAK_ARGS:-}"
out="${LORVANTA_RELIABILITY_OUT:-$root/docs/reliability.md}"

logs="$(mktemp -d "${TMPDIR:-/tmp}/lorvanta-reliability.XXXXXX")"
failed=0

step() { printf 'reliability: %s\n' "$*" >&2; }

# ---- runs

if [[ -f "$root/tools/fuzz.sh" ]]; then
    step "fuzzing every target for $fuzz_seconds s"
    fuzz=(bash "$root/tools/fuzz.sh" "" "$fuzz_seconds")
    [[ -n "${LORVANTA_BUILD_LOCK:-}" ]] && fuzz=(flock "$LORVANTA_BUILD_LOCK" "${fuzz[@]}")
    "${fuzz[@]}" 2>&1 | tee "$logs/fuzz.log" >&2
    ((PIPESTATUS[0] == 0)) || failed=1
else
    step "tools/fuzz.sh is missing: no fuzzing"
    : >"$logs/fuzz.log"
    failed=1
fi

step "$trials crash trials"
LORVANTA_BUILD_DIR="$build" bash "$root/tools/crashtrial.sh" "$trials" 2>&1 | tee "$logs/crash.log" >&2
((PIPESTATUS[0] == 0)) || failed=1

step "soak benchmark"
if [[ -x "$build/bin/soak_bench" ]]; then
    # shellcheck disable=SC2086 # the arguments are numbers, split on purpose
    QT_QPA_PLATFORM=offscreen "$build/bin/soak_bench" $soak_args 2>&1 | tee "$logs/soak.log" >&2
    ((PIPESTATUS[0] == 0)) || failed=1
else
    step "$build/bin/soak_bench is missing: build the target soak_bench"
    : >"$logs/soak.log"
    failed=1
fi

# ---- the document

# The value of key=value in a summary line.
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" <<<"$2"; }

fuzz_table() {
    local lines
    lines="$(grep '^fuzz-summary: ' "$logs/fuzz.log" || true)"
    if [[ -z "$lines" ]]; then
        echo "Not run: tools/fuzz.sh was missing or printed no summary."
        return
    fi
    echo "| Target | Runs | Runs per second | Seconds | Result |"
    echo "|---|---:|---:|---:|---|"
    while read -r line; do
        local target
        target="$(awk '{print $2}' <<<"$line")"
        echo "| $target | $(field runs "$line") | $(field rate "$line") | $(field seconds "$line") | $(field result "$line") |"
    done <<<"$lines"
}

crash_table() {
    local line cycle saving
    line="$(grep '^crashtrial-summary: ' "$logs/crash.log" | tail -1 || true)"
    if [[ -z "$line" ]]; then
        echo "Not run: the crash trials printed no summary (see their output)."
        return
    fi
    cycle="$(sed -n 's/.*takes \([0-9.]*\) ms; kills land 0-\([0-9.]*\) ms.*/\1 ms (kills 0 to \2 ms after loading)/p' "$logs/crash.log")"
    saving="$(sed -n 's/^crashtrial: \([0-9]*\) trials left a .saving file.*/\1/p' "$logs/crash.log")"
    echo "| Trials | Kills inside a writer | Kills that left a .saving file | Damaged | Save cycle | Result |"
    echo "|---:|---:|---:|---:|---|---|"
    echo "| $(field trials "$line") | $(field kills_during_write "$line") | ${saving:-?} | $(field damaged "$line") | ${cycle:-?} | $(field result "$line") |"
}

soak_table() {
    local lines summary
    lines="$(grep '^soak-memory: ' "$logs/soak.log" || true)"
    summary="$(grep '^soak-summary: ' "$logs/soak.log" || true)"
    if [[ -z "$lines" ]]; then
        echo "Not run: soak_bench printed no figures."
        return
    fi
    echo "| After | RSS (KiB) | Heap in use (KiB) | RSS growth (KiB) | Heap growth (KiB) | Seconds |"
    echo "|---|---:|---:|---:|---:|---:|"
    while read -r line; do
        echo "| $(field phase "$line") | $(field rss_kb "$line") | $(field heap_kb "$line") | $(field rss_growth_kb "$line") | $(field heap_growth_kb "$line") | $(field seconds "$line") |"
    done <<<"$lines"
    echo
    echo "Work done: $(field executions "$summary") executions, $(field rebuilds "$summary") list rebuilds," \
        "$(field plugin_queries "$summary") plugin queries."
    grep '^soak: ' "$logs/soak.log" | sed 's/^soak: /Note: /' || true
}

model="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)"
mkdir -p "$(dirname "$out")"
{
    echo "# Reliability"
    echo
    echo "Generated by \`tools/reliability.sh\` on $(date -u '+%Y-%m-%d %H:%M UTC'), on a machine"
    echo "with $(nproc) processors (${model:-unknown model}). Parameters: fuzz ${fuzz_seconds} s per"
    echo "target, ${trials} crash trials, soak_bench ${soak_args:-with its defaults}."
    echo
    echo "## Fuzzing"
    echo
    echo "Each libFuzzer target (fuzz/) feeds generated bytes to one reader of the program"
    echo "as it would read them from a file, a socket or a plugin (ini and settings files,"
    echo "keyword files, the clip store, notes, the index cache, desktop entries, plugin"
    echo "messages, skins ...) for a fixed time; where the format is written back it checks"
    echo "the round trip. A crash, a hang or a failed round trip fails the target."
    echo
    fuzz_table
    echo
    echo "Faults the fuzzers and an outside probe found, each mended with a test that"
    echo "failed before the fix:"
    echo
    echo "| Where | What went wrong |"
    echo "|---|---|"
    echo "| desktop entry Exec lines | \`%%\` inside quotes read back as \`%%\`; a line break or a lone CR in an argument was written unquoted |"
    echo "| History and Pinned | a value that only began with \`<exet>\` loaded empty and vanished at the next save |"
    echo "| text decoding | a lone surrogate of a UTF-16 file, and a second byte order mark, changed at the next save |"
    echo "| ini values | a literal \`{BR}\` in a value read back as a line break |"
    echo "| index folders | a quote in a folder's path split the entry |"
    echo "| regular-expression rules | chained rules that multiply the text ran out of memory before the time budget |"
    echo "| mimeapps.list | an id such as \`../../x.desktop\` led outside the applications folders |"
    echo "| the instance socket | any number of connections, 1 MiB each, kept forever by trickling bytes |"
    echo "| atomic saves | the folder was not flushed after the rename; a killed save's \`.saving\` file stayed |"
    echo
    echo "## Crash trials"
    echo
    echo "\`tools/crashtrial.sh\` runs the program's own savers in a loop (lorvanta.ini"
    echo "with keywords, history and settings; the clip store c.dat; the default note and"
    echo "a named note through the note store; the index cache scancache.dat), each file"
    echo "alternating between two versions of different size, and kills it with SIGKILL"
    echo "at a random moment. After each kill every file must equal the old or the new"
    echo "version byte for byte and load through the program's readers with all its"
    echo "keywords, settings, clips, lines and entries. A kill counts as inside a writer"
    echo "when the driver had announced a save and not its end."
    echo
    crash_table
    echo
    echo "## Soak"
    echo
    echo "\`soak_bench\` runs in one process many executions through the engine (keywords"
    echo "launching programs and URLs, calculations, unknown text, against the recording"
    echo "platform), many candidate-list rebuilds over 300 keywords and an index of"
    echo "10,000 names, and many queries of a trivial bash plugin through the plugin"
    echo "client, then a second, smaller round of the first two. Resident size and heap in"
    echo "use after each phase; growth in the second round would be a leak."
    echo
    soak_table
} >"$out"
step "wrote $out"
if ((failed)); then step "logs kept in $logs"; else rm -rf "$logs"; fi
exit "$failed"
