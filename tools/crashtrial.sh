#!/usr/bin/env bash
# Crash trials: kills the program with SIGKILL at random moments while it
# saves lorvanta.ini, the clip store, the notes and the index cache, then
# checks that every file is exactly the old or the new version and that the
# next start loads them whole.
#
#   tools/crashtrial.sh [TRIALS]     (default 1000)
#
# Builds nothing: it runs $LORVANTA_BUILD_DIR/bin/lorvanta-crashtrial
# (default build/). The last line is
#   crashtrial-summary: trials=<n> kills_during_write=<k> damaged=<d> result=<ok|FAILED>
# and the exit status is non-zero on any damage. Damaged data folders are
# kept (their path is printed); a sound run leaves nothing behind.
set -euo pipefail

trials="${1:-1000}"
case "$trials" in
'' | *[!0-9]*) echo "usage: $0 [TRIALS]" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LORVANTA_BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$root/$build"
program="$build/bin/lorvanta-crashtrial"
if [[ ! -x "$program" ]]; then
    echo "crashtrial: $program is missing; build the target lorvanta-crashtrial first" >&2
    exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/lorvanta-crashtrial.XXXXXX")"
status=0
QT_QPA_PLATFORM=offscreen "$program" trials "$trials" "$work" || status=$?
if ((status == 0)); then
    rm -rf "$work"
else
    echo "crashtrial: the work folder is kept in $work" >&2
fi
exit "$status"
