#!/usr/bin/env bash
# Builds the game and runs every test: once in a normal build, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then our fuzzers for a bounded
# time each. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

cmake --preset default
cmake --build --preset default
ctest --preset default

if [ "${TRACTOR_SKIP_SANITIZE:-0}" != "1" ]; then
  cmake --preset sanitize
  cmake --build --preset sanitize
  ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1 ctest --preset sanitize
fi

if [ "${TRACTOR_SKIP_FUZZ:-0}" != "1" ]; then
  bash tools/fuzz.sh
fi
