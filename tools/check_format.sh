#!/usr/bin/env bash
# Checks that the project's own C++ files are formatted as .clang-format says; prints the files that are
# not and exits 1. `clang-format -i FILE` fixes one.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' | grep -E '^(engine|game|app|tests|bench|tools|fuzz)/')
if clang-format --dry-run --Werror "${files[@]}" 2>/tmp/tractor-format.$$; then
  echo "format: ${#files[@]} files as .clang-format says"
  rm -f /tmp/tractor-format.$$
else
  grep -oE '^[^:]+\.(cpp|h)' /tmp/tractor-format.$$ | sort -u | sed 's/^/format: not formatted: /'
  rm -f /tmp/tractor-format.$$
  exit 1
fi
