#!/usr/bin/env bash
# Crash trials of the program's savers (lorvanta.ini, the clip store c.dat,
# the default note, a named note and the index cache), in three modes:
#
#   tools/crashtrial.sh [TRIALS]
#       Kills the program with SIGKILL at random moments while it saves, then
#       checks that every file is exactly the old or the new version and that
#       the next start loads it whole. Default 1000 trials.
#   tools/crashtrial.sh --full-disk [TRIALS]
#       Mounts a 2 MiB tmpfs (as root, else in a user namespace where the
#       system allows one), fills it with a filler file to within a few bytes
#       (a different amount of room each trial) and lets the savers run out of
#       space: every save must succeed or report a failure naming the file,
#       every file must then be the version its save reported, byte for byte,
#       and load whole. Default 1000 trials.
#   tools/crashtrial.sh --damaged [CASES] [--file NAME]...
#       Damages each saved file CASES times (default 1000: flipped bytes,
#       cuts, appended garbage, inserted NULs, zeroed blocks, UTF-16 without
#       byte order mark, random bytes, mixtures), starts the program over it
#       (SettingsFile::ReadSettings, the clip store, the note store, the index
#       cache) and saves again. Nothing may be lost: the file was loaded whole,
#       or kept aside byte for byte as "<name>.damaged", ".damaged.2", ... and
#       the user told (a notice naming it). Well-formed text that the program
#       took as it was counts as "silent", not as a failure. --file limits the
#       run to some files (lorvanta.ini, c.dat, notes.txt, notes/journal.txt,
#       scancache.dat).
#
# --seed S repeats a full-disk or damaged-file run exactly. --in-place makes
# the kill and full-disk modes a control run: the files are rewritten in
# place instead of through the program's savers, which must show damage.
#
# Builds nothing: it runs $LORVANTA_BUILD_DIR/bin/lorvanta-crashtrial
# (default build/). The last line is the summary:
#   crashtrial-summary: trials=<n> kills_during_write=<k> damaged=<d> result=<ok|FAILED>
#   fulldisk-summary: trials=<n> saves=<s> failed_saves=<f> ... result=<ok|FAILED>
#   damage-summary: files=<n> cases=<c> failed=<f> silent=<s> seed=<s> result=<ok|FAILED>
# preceded by per-file lines ("fulldisk-file:") or per file and kind of damage
# ("damage-row:", "damage-why:" with what went wrong). The exit status is 0
# when sound, 1 on any failure, 2 on a usage or harness error, 77 when the
# full-disk mode cannot mount its tmpfs. The work folder of a failed run is
# kept (its path is printed); a sound run leaves nothing behind.
set -euo pipefail

usage() {
    echo "usage: $0 [COUNT] [--in-place]" >&2
    echo "       $0 --full-disk [COUNT] [--seed S] [--in-place]" >&2
    echo "       $0 --damaged [COUNT] [--seed S] [--file NAME]..." >&2
    exit 2
}

original_args=("$@")
mode="kill"
count=""
options=()
while (($#)); do
    case "$1" in
    --full-disk) mode=fulldisk ;;
    --damaged) mode=damaged ;;
    --in-place) options+=("$1") ;;
    --seed | --file)
        (($# >= 2)) || usage
        options+=("$1" "$2")
        shift
        ;;
    '' | *[!0-9]*) usage ;;
    *)
        [[ -z "$count" ]] || usage
        count="$1"
        ;;
    esac
    shift
done
count="${count:-1000}"
((count > 0)) || usage
case "$mode:${options[*]}" in
kill:*--seed* | kill:*--file* | fulldisk:*--file* | damaged:*--in-place*) usage ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${LORVANTA_BUILD_DIR:-build}"
[[ "$build" = /* ]] || build="$root/$build"
program="$build/bin/lorvanta-crashtrial"
if [[ ! -x "$program" ]]; then
    echo "crashtrial: $program is missing; build the target lorvanta-crashtrial first" >&2
    exit 2
fi

# Mounting needs root; a user namespace gives a private one where allowed.
if [[ "$mode" = fulldisk && $EUID -ne 0 ]]; then
    if [[ -z "${LORVANTA_CRASHTRIAL_NAMESPACE:-}" ]] &&
        unshare --user --map-root-user --mount true 2>/dev/null; then
        exec env LORVANTA_CRASHTRIAL_NAMESPACE=1 unshare --user --map-root-user --mount \
            bash "${BASH_SOURCE[0]}" "${original_args[@]}"
    fi
    echo "crashtrial: the full-disk mode mounts a tmpfs: run it as root" >&2
    exit 77
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/lorvanta-crashtrial.XXXXXX")"
disk=""
scratch=""
# shellcheck disable=SC2317 # run by the trap
cleanup() {
    if [[ -n "$disk" ]]; then umount "$disk" 2>/dev/null || true; fi
    if [[ -n "$scratch" ]]; then rm -rf "$scratch"; fi
}
trap cleanup EXIT

status=0
case "$mode" in
kill)
    QT_QPA_PLATFORM=offscreen "$program" trials "$count" "$work" "${options[@]}" || status=$?
    ;;
fulldisk)
    mkdir "$work/disk"
    if ! mount -t tmpfs -o size=2m,mode=0700 lorvanta-fulldisk "$work/disk"; then
        echo "crashtrial: cannot mount a tmpfs on $work/disk" >&2
        rm -rf "$work"
        exit 77
    fi
    disk="$work/disk"
    QT_QPA_PLATFORM=offscreen "$program" fulldisk "$count" "$work" "$disk" "${options[@]}" ||
        status=$?
    umount "$disk"
    disk=""
    rmdir "$work/disk"
    ;;
damaged)
    # The cases' data folder in memory where it can be: each case saves
    # several files, and on a disk every save waits for its flush.
    if [[ -d /dev/shm && -w /dev/shm ]] && scratch="$(mktemp -d /dev/shm/lorvanta-damage.XXXXXX)"; then
        options+=(--data "$scratch/data")
    fi
    QT_QPA_PLATFORM=offscreen "$program" damaged "$count" "$work" "${options[@]}" || status=$?
    ;;
esac
if ((status == 0)); then
    rm -rf "$work"
else
    echo "crashtrial: the work folder is kept in $work" >&2
fi
exit "$status"
