#!/usr/bin/env bash
# Everything CI runs, on a budget a two-core machine finishes well inside the hour. Installs what is
# missing first, then, stage by stage:
#
#   release   GCC Release build with the benchmarks (built, not run): every test, unit and end to end,
#             and the Debian package made from it, installed into a scratch root and checked
#   sanitize  clang, optimised, AddressSanitizer and UndefinedBehaviorSanitizer: the unit tests and a
#             few whole-game paths (a clang -O2 -Werror build, so clang's warnings and crashes show)
#   fuzz      the libFuzzer harnesses, a bounded time each
#   web       the WebAssembly build (its libraries are built once and kept in ~/.cache/tractor-web)
#             and its tests in headless Chromium
#
# and prints the wall and CPU time of every stage at the end. For the loop after every change, build
# the default preset and run `ctest --preset unit` instead.
#
#   TRACTOR_SKIP_SANITIZE=1  leave out the sanitizer stage
#   TRACTOR_SKIP_FUZZ=1      leave out the fuzzers
#   TRACTOR_SKIP_WEB=1       leave out the web build and its browser tests
#   TRACTOR_FUZZ_SECONDS=N   seconds per fuzz harness (default 30)
#   TRACTOR_JOBS=N           compile and test jobs (default: one per processor)
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${TRACTOR_JOBS:-$(nproc)}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=1
# The whole-game paths the sanitizer stage plays besides the unit tests: starts, checks, a won level,
# scripted play, hostile data folders and the dialogs.
sanitize_e2e='^(Validate|HeadlessRun|DataFolder|StoredValues|Script|Dialogs)\.|^Autoplay\.WinsTheFirstLevel'

# CPU seconds of every command this script has run and waited for (user + system): the kernel adds a
# child's time, and its own children's, to the parent's count when it ends. Read from /proc, as `times`
# would report the subshell it runs in.
ticks=$(getconf CLK_TCK)
child_cpu() { awk -v hz="${ticks}" '{ printf "%.0f", ($16 + $17) / hz }' "/proc/$$/stat"; }

minutes() { awk -v s="$1" 'BEGIN { printf "%.1f", s / 60 }'; }

summary=()
stage_name="" stage_wall=0 stage_cpu=0
begin() {
  stage_name="$1" stage_wall=$SECONDS stage_cpu=$(child_cpu)
  echo "=== ${stage_name}"
}
end() {
  local cpu=$(( $(child_cpu) - stage_cpu )) wall=$(( SECONDS - stage_wall ))
  summary+=("$(printf '%-10s %5d s wall %6s CPU-min' "${stage_name}" "${wall}" "$(minutes "${cpu}")")")
}
report() {
  echo "=== time per stage"
  printf '%s\n' "${summary[@]}"
  printf 'total      %5d s wall %6s CPU-min\n' "${SECONDS}" "$(minutes "$(child_cpu)")"
}
trap report EXIT

begin setup
bash tools/install-deps.sh
bash tools/check_format.sh
bash tools/check_layering.sh
end

begin release
cmake --preset ci
cmake --build --preset ci -j "${jobs}"
# A case that fails is run once more before it fails the stage: a whole-game run crashed twice in a day
# of runs (heap corruption right after a full-screen ad closed, not yet found; see the tracker). Its
# first failure still shows in the log.
ctest --preset ci -j "${jobs}" -L 'unit|e2e' --repeat until-pass:2
ctest --preset ci -L package
end

if [ "${TRACTOR_SKIP_SANITIZE:-0}" != "1" ]; then
  begin sanitize
  cmake --preset sanitize
  cmake --build --preset sanitize -j "${jobs}"
  export ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp" UBSAN_OPTIONS=print_stacktrace=1
  ctest --preset sanitize -j "${jobs}" -L unit
  ctest --preset sanitize -j "${jobs}" -L e2e -R "${sanitize_e2e}"
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
  end
fi

if [ "${TRACTOR_SKIP_FUZZ:-0}" != "1" ]; then
  begin fuzz
  TRACTOR_FUZZ_SECONDS="${TRACTOR_FUZZ_SECONDS:-30}" TRACTOR_FUZZ_JOBS="${jobs}" bash tools/fuzz.sh
  end
fi

if [ "${TRACTOR_SKIP_WEB:-0}" != "1" ]; then
  begin web
  bash tools/web.sh --test
  end
fi
