#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each for a bounded time (default 60 s,
# TRACTOR_FUZZ_SECONDS to change it). Any finding (a crash, a sanitizer report, a hang, a
# runaway allocation) fails the run; its input is left in build/fuzz/findings/<harness>/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${TRACTOR_FUZZ_SECONDS:-60}"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

cmake --preset fuzz
cmake --build --preset fuzz -j "${TRACTOR_FUZZ_JOBS:-3}" --target content_fuzzer scene_fuzzer store_fuzzer \
  options_fuzzer input_script_fuzzer

# Seeds: the small corpus in the repo, and the real content's files for the content harnesses.
declare -A seeds=(
  [content_fuzzer]="fuzz/corpus/content content/templates content/settings"
  [scene_fuzzer]="fuzz/corpus/scene"
  [store_fuzzer]="fuzz/corpus/store"
  [options_fuzzer]="fuzz/corpus/options"
  [input_script_fuzzer]="fuzz/corpus/input_script"
)

status=0
for harness in content_fuzzer scene_fuzzer store_fuzzer options_fuzzer input_script_fuzzer; do
  work="build/fuzz/corpus-run/${harness}"
  findings="build/fuzz/findings/${harness}"
  rm -rf "${work}"
  mkdir -p "${work}" "${findings}"
  echo "fuzz: ${harness} for ${seconds} s"
  # -timeout: one input running longer than this is a hang; -rss_limit_mb: a runaway allocation.
  # shellcheck disable=SC2086
  if ! ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "build/fuzz/fuzz/${harness}" -max_total_time="${seconds}" -timeout=20 -rss_limit_mb=3072 \
      -max_len=131072 -print_final_stats=1 -artifact_prefix="${findings}/" "${work}" ${seeds[$harness]} \
      >"build/fuzz/${harness}.log" 2>&1; then
    echo "fuzz: ${harness} found a problem; see build/fuzz/${harness}.log and ${findings}/"
    tail -n 40 "build/fuzz/${harness}.log"
    status=1
  else
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build/fuzz/${harness}.log" | sed "s/^/fuzz: ${harness} /"
  fi
done
exit "${status}"
