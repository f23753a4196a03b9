#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with ctest: first on
# the normal build, then on the sanitizer build (AddressSanitizer and
# UndefinedBehaviorSanitizer, built with clang together with the fuzz
# targets), then every fuzz target for a short time on its seed corpus.
# LORVANTA_TESTS=normal runs only the first part (a quick local run);
# LORVANTA_FUZZ_SECONDS sets the time per fuzz target (20 by default).
#
# Tests labelled "display" need a real X server, those labelled "desktops"
# real desktops: tools/desktops.sh starts Xvfb with openbox (the DISPLAY of
# every test), Xvfb with i3 and a headless sway with XWayland for the run, and
# stops them afterwards; the desktop tests fail rather than skip when one of
# them is missing. All other tests run on Qt's offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
bash tools/build.sh
build="${LORVANTA_BUILD_DIR:-build}"

# shellcheck source=tools/desktops.sh
source tools/desktops.sh
trap desktops_stop EXIT
desktops_start
export LORVANTA_REQUIRE_DESKTOPS=1

# Sanitizer builds: leaks that libraries keep until exit are not ours.
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
ctest --test-dir "$build" --output-on-failure -j2 "$@"
[ "${LORVANTA_TESTS:-all}" = normal ] && exit 0

echo "== the suite under AddressSanitizer and UndefinedBehaviorSanitizer"
CC=clang CXX=clang++ LORVANTA_BUILD_DIR=build-asan \
    LORVANTA_CMAKE_ARGS="-DLORVANTA_SANITIZE=ON -DLORVANTA_FUZZ=ON -DLORVANTA_BUILD_BENCH=OFF" \
    bash tools/build.sh
ctest --test-dir build-asan --output-on-failure -j2 "$@"

echo "== every fuzz target, ${LORVANTA_FUZZ_SECONDS:-20} s each"
bash tools/fuzz.sh "" "${LORVANTA_FUZZ_SECONDS:-20}"
