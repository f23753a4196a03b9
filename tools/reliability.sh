#!/usr/bin/env bash
# The one command behind docs/reliability.md: runs the fuzz targets, the
# crash trials in their three modes (kills, a full disk, damaged files) and
# the soak benchmark, collects the faults the tests cover, and writes it all
# into the document. Builds nothing; it uses what tools/fuzz.sh builds and the
# programs in $LORVANTA_BUILD_DIR/bin (default build/).
#
#   tools/reliability.sh            the full run (a few hours on two cores)
#   tools/reliability.sh --short    every part briefly (about ten minutes)
#   tools/reliability.sh --faults   only print the table of covered faults
#
# The table of faults comes from the tests themselves: a test that guards a
# mended fault carries, right above its TEST line, one line per fault
#   // covers: <where> | <what went wrong>
# (tests/ and fuzz/ are searched; a covers line not followed by a test is an
# error).
#
# Environment (defaults give the full run; --short lowers the defaults):
#   LORVANTA_FUZZ_SECONDS     seconds per fuzz target (300; short 10)
#   LORVANTA_CRASH_TRIALS     kill trials (1000; short 100)
#   LORVANTA_FULLDISK_TRIALS  full-disk trials (1000; short 100)
#   LORVANTA_DAMAGE_CASES     damaged copies of each saved file (1000; short 100)
#   LORVANTA_SOAK_ARGS        arguments of soak_bench: executions, rebuilds,
#                             plugin queries (empty: 10,000 each; short
#                             "2000 2000 500")
#   LORVANTA_RELIABILITY_OUT  the document to write (docs/reliability.md)
#   LORVANTA_BUILD_LOCK       a lock file tools/fuzz.sh holds while it builds
#                             its targets, on machines where builds take
#                             turns through flock
#
# The full-disk trials mount a tmpfs: run as root (or where user namespaces
# are allowed). Exits non-zero when a part failed or could not run; the
# document is written either way and says which.
set -uo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# ---- the faults the tests cover

# Rows "where<TAB>what went wrong<TAB>Suite.Test<TAB>file", sorted.
covered_faults() {
    local files
    mapfile -t files < <(find "$root/tests" "$root/fuzz" -name '*.cpp' 2>/dev/null | sort)
    ((${#files[@]})) || return 0
    awk -v root="$root/" '
        function dangling() {
            if (pending != "") {
                printf "reliability: %s: a covers line without a test after it\n", prevfile > "/dev/stderr"
                bad = 1
            }
            pending = ""
        }
        FNR == 1 { dangling(); prevfile = FILENAME }
        /^[[:space:]]*\/\/ covers:/ {
            line = $0
            sub(/^[[:space:]]*\/\/ covers:[[:space:]]*/, "", line)
            n = index(line, " | ")
            if (n == 0) {
                printf "reliability: %s:%d: write \"// covers: <where> | <what went wrong>\"\n", FILENAME, FNR > "/dev/stderr"
                bad = 1
                next
            }
            pending = pending substr(line, 1, n - 1) "\t" substr(line, n + 3) "\n"
            next
        }
        # A covers line wrapped by the formatter goes on in plain comment lines.
        /^[[:space:]]*\/\// && pending != "" {
            more = $0
            sub(/^[[:space:]]*\/\/[[:space:]]*/, "", more)
            pending = substr(pending, 1, length(pending) - 1) " " more "\n"
            next
        }
        /^(TEST|TEST_F|TEST_P)\(/ && pending != "" {
            head = $0
            while (head !~ /\)/ && (getline more) > 0) head = head more
            sub(/^[A-Z_]+\([[:space:]]*/, "", head)
            sub(/\).*/, "", head)
            gsub(/[[:space:]]*,[[:space:]]*/, ".", head)
            file = FILENAME
            sub("^" root, "", file)
            count = split(pending, rows, "\n")
            for (i = 1; i < count; ++i) print rows[i] "\t" head "\t" file
            pending = ""
        }
        /^[^[:space:]\/]/ && !/^(TEST|TEST_F|TEST_P)\(/ && pending != "" { dangling() }
        END { dangling(); exit bad }
    ' "${files[@]}" | LC_ALL=C sort -f -t "$(printf '\t')" -k1,1 -k2,2
}

faults_table() {
    local rows
    rows="$(covered_faults)" || failed=1
    if [[ -z "$rows" ]]; then
        echo "No test carries a \`// covers:\` line yet."
        return
    fi
    echo "| Where | What went wrong | Test |"
    echo "|---|---|---|"
    while IFS=$'\t' read -r where what test file; do
        echo "| ${where//|/\\|} | ${what//|/\\|} | \`$test\` ($file) |"
    done <<<"$rows"
}

failed=0
case "${1:-}" in
--faults)
    faults_table
    exit "$failed"
    ;;
--short)
    short=1
    ;;
'') short=0 ;;
*)
    echo "usage: $0 [--short | --faults]" >&2
    exit 2
    ;;
esac

build="${LORVANTA_BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$root/$build"
if ((short)); then
    fuzz_seconds="${LORVANTA_FUZZ_SECONDS:-10}"
    trials="${LORVANTA_CRASH_TRIALS:-100}"
    fulldisk_trials="${LORVANTA_FULLDISK_TRIALS:-100}"
    damage_cases="${LORVANTA_DAMAGE_CASES:-100}"
    soak_args="${LORVANTA_SOAK_ARGS-2000 2000 500}"
else
    fuzz_seconds="${LORVANTA_FUZZ_SECONDS:-300}"
    trials="${LORVANTA_CRASH_TRIALS:-1000}"
    fulldisk_trials="${LORVANTA_FULLDISK_TRIALS:-1000}"
    damage_cases="${LORVANTA_DAMAGE_CASES:-1000}"
    soak_args="${LORVANTA_SOAK_ARGS:-}"
fi
out="${LORVANTA_RELIABILITY_OUT:-$root/docs/reliability.md}"

logs="$(mktemp -d "${TMPDIR:-/tmp}/lorvanta-reliability.XXXXXX")"

step() { printf 'reliability: %s\n' "$*" >&2; }

# ---- runs

if [[ -f "$root/tools/fuzz.sh" ]]; then
    step "fuzzing every target for $fuzz_seconds s"
    bash "$root/tools/fuzz.sh" "" "$fuzz_seconds" 2>&1 | tee "$logs/fuzz.log" >&2
    ((PIPESTATUS[0] == 0)) || failed=1
else
    step "tools/fuzz.sh is missing: no fuzzing"
    : >"$logs/fuzz.log"
    failed=1
fi

crashtrial() {
    LORVANTA_BUILD_DIR="$build" bash "$root/tools/crashtrial.sh" "$@"
}

step "$trials crash trials"
crashtrial "$trials" 2>&1 | tee "$logs/crash.log" >&2
((PIPESTATUS[0] == 0)) || failed=1

step "$fulldisk_trials full-disk trials"
crashtrial --full-disk "$fulldisk_trials" 2>&1 | tee "$logs/fulldisk.log" >&2
fulldisk_status=${PIPESTATUS[0]}
((fulldisk_status == 0)) || failed=1

step "$damage_cases damaged copies of each saved file"
crashtrial --damaged "$damage_cases" 2>&1 | tee "$logs/damage.log" >&2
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
# The rest of the line after key=.
rest() { sed -n "s/.* $1=//p" <<<"$2"; }

fuzz_table() {
    local lines
    lines="$(grep '^fuzz-summary: ' "$logs/fuzz.log" || true)"
    if [[ -z "$lines" ]]; then
        echo "Not run: tools/fuzz.sh was missing or printed no summary (see its output)."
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

fulldisk_table() {
    local line saving
    line="$(grep '^fulldisk-summary: ' "$logs/fulldisk.log" | tail -1 || true)"
    if [[ -z "$line" ]]; then
        if ((fulldisk_status == 77)); then
            echo "Not run: mounting the tmpfs needs root (or user namespaces)."
        else
            echo "Not run: the full-disk trials printed no summary (see their output)."
        fi
        return
    fi
    saving="$(sed -n 's/^fulldisk: \([0-9]*\) trials left a .saving file.*/\1/p' "$logs/fulldisk.log")"
    echo "| Trials | Saves | Failed saves | Trials where every save failed | Trials where some failed | Left a .saving file | Went wrong | Unclear failures | Result |"
    echo "|---:|---:|---:|---:|---:|---:|---:|---:|---|"
    echo "| $(field trials "$line") | $(field saves "$line") | $(field failed_saves "$line") | $(field trials_all_failed "$line") | $(field trials_some_failed "$line") | ${saving:-?} | $(field went_wrong "$line") | $(field unclear "$line") | $(field result "$line") |"
    echo
    echo "| File | Saves | Saved | Failed, reported | Wrong afterwards |"
    echo "|---|---:|---:|---:|---:|"
    grep '^fulldisk-file: ' "$logs/fulldisk.log" | while read -r l; do
        echo "| $(field file "$l") | $(field saves "$l") | $(field saved "$l") | $(field failed "$l") | $(field wrong "$l") |"
    done
    if grep -q '^fulldisk-why: ' "$logs/fulldisk.log"; then
        echo
        echo "What went wrong:"
        echo
        echo "| Trials | What |"
        echo "|---:|---|"
        grep '^fulldisk-why: ' "$logs/fulldisk.log" | while read -r l; do
            local why
            why="$(rest reason "$l")"
            echo "| $(field trials "$l") | ${why//|/\\|} |"
        done
    fi
}

damage_table() {
    local line
    line="$(grep '^damage-summary: ' "$logs/damage.log" | tail -1 || true)"
    if [[ -z "$line" ]]; then
        echo "Not run: the damaged-file trials printed no summary (see their output)."
        return
    fi
    echo "$(field cases "$line") cases in all, $(field failed "$line") failed, $(field silent "$line") silent;" \
        "result: $(field result "$line") (seed $(field seed "$line"))."
    echo
    echo "| File | Damage | Cases | Intact | As damaged | Kept aside | Silent | Rebuilt | Failed |"
    echo "|---|---|---:|---:|---:|---:|---:|---:|---:|"
    grep '^damage-row: ' "$logs/damage.log" | while read -r l; do
        echo "| $(field file "$l") | $(field kind "$l") | $(field cases "$l") | $(field intact "$l") | $(field same "$l") | $(field kept "$l") | $(field silent "$l") | $(field rebuilt "$l") | $(field failed "$l") |"
    done
    if grep -q '^damage-why: ' "$logs/damage.log"; then
        echo
        echo "What went wrong:"
        echo
        echo "| File | Damage | Cases | What |"
        echo "|---|---|---:|---|"
        grep '^damage-why: ' "$logs/damage.log" | while read -r l; do
            local why
            why="$(rest reason "$l")"
            echo "| $(field file "$l") | $(field kind "$l") | $(field cases "$l") | ${why//|/\\|} |"
        done
    fi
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
    echo "target, ${trials} crash trials, ${fulldisk_trials} full-disk trials, ${damage_cases} damaged"
    echo "copies of each saved file, soak_bench ${soak_args:-with its defaults}."
    echo
    echo "## Faults the tests cover"
    echo
    echo "Faults found by fuzzing, outside probes and use, each mended with a test that"
    echo "failed before the fix. Each test names its faults in a line"
    echo "\`// covers: <where> | <what went wrong>\` above it; \`tools/reliability.sh --faults\`"
    echo "prints this table alone."
    echo
    faults_table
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
    echo "## Full disk"
    echo
    echo "\`tools/crashtrial.sh --full-disk\` puts the data folder on a 2 MiB tmpfs, fills it"
    echo "with a filler file to within a few bytes (a quarter of the trials) or to a random"
    echo "amount of room up to what all new versions need, and lets the same savers save"
    echo "every file once, in a new program each trial. Every save must either succeed or"
    echo "report a failure naming the file; with the disk still full, the next start's"
    echo "sweep of \`.saving\` files runs and every file must then be the version its save"
    echo "reported (the new one after a success, the old one after a failure) byte for"
    echo "byte, and load whole."
    echo
    fulldisk_table
    echo
    echo "## Damaged files"
    echo
    echo "\`tools/crashtrial.sh --damaged\` damages each saved file in turn with flipped"
    echo "bytes, a cut, appended random bytes, inserted NULs, a zeroed block (or the"
    echo "whole file zeroed), the text in UTF-16 without byte order mark (either byte"
    echo "order), random bytes, and mixtures of these. Then the program starts over the"
    echo "data folder as the launcher does (the sweep of \`.saving\` files,"
    echo "SettingsFile::ReadSettings, the clip store, the note store, the index cache) and"
    echo "saves again (settings, clips, the index cache, a line added to a damaged note)."
    echo "Outcomes: *intact*, the program saved the content of the undamaged file;"
    echo "*as damaged*, what it saved holds every byte of the damaged file as text;"
    echo "*kept aside*, the damaged file is byte for byte in a \`.damaged\`, \`.damaged.2\`,"
    echo "... copy and a notice naming it tells the user; *silent*, lorvanta.ini or a note"
    echo "was damaged into well-formed text (no reader can tell it from an edit) and"
    echo "taken as it was; *rebuilt*, the index cache was dropped to be built again. A case"
    echo "fails when a damaged file is lost, kept aside untold, another file or an earlier"
    echo "copy changes, a \`.saving\` file stays, the program crashes or hangs, or the next"
    echo "start finds fault with what the program saved."
    echo
    damage_table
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
