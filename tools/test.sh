#!/usr/bin/env bash
# Builds the game and runs every test three times over: in the everyday build (with benchmarks), in a
# Release build as packagers make it (no benchmarks: it is there to prove -O3 builds and passes), and
# under AddressSanitizer and UndefinedBehaviorSanitizer; then our fuzzers for a bounded time each; then
# the web build and its tests in headless Chromium.
# Installs what is missing first.
#
#   TRACTOR_SKIP_RELEASE=1   leave out the Release build
#   TRACTOR_SKIP_SANITIZE=1  leave out the sanitizer build
#   TRACTOR_SKIP_FUZZ=1      leave out the fuzzers
#   TRACTOR_SKIP_WEB=1       leave out the web build and its browser tests (tools/web.sh --test)
#   TRACTOR_JOBS=N           compile jobs (default: one per processor)
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
bash tools/check_format.sh
bash tools/check_layering.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
jobs="${TRACTOR_JOBS:-$(nproc)}"

cmake --preset default
cmake --build --preset default -j "$jobs"
ctest --preset default

if [ "${TRACTOR_SKIP_RELEASE:-0}" != "1" ]; then
  cmake --preset release
  cmake --build --preset release -j "$jobs"
  ctest --preset release
fi

if [ "${TRACTOR_SKIP_SANITIZE:-0}" != "1" ]; then
  cmake --preset sanitize
  cmake --build --preset sanitize -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1 ctest --preset sanitize
fi

if [ "${TRACTOR_SKIP_FUZZ:-0}" != "1" ]; then
  bash tools/fuzz.sh
fi

if [ "${TRACTOR_SKIP_WEB:-0}" != "1" ]; then
  bash tools/web.sh --test
fi
