#!/usr/bin/env bash
# Checks the include layering the architecture documents:
#   - nothing in engine/ includes game/ or app/;
#   - nothing in game/ includes app/;
#   - a folder's detail/ headers are included only by that folder (and its tests).
# Prints one line per offending include and exits 1 if there is any.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
report() {
  echo "layering: $1"
  status=1
}

while IFS=: read -r file line text; do
  report "$file:$line: the engine includes the game or the app: $text"
done < <(grep -rnE '#include "(game|app)/' engine || true)

while IFS=: read -r file line text; do
  report "$file:$line: the game includes the app: $text"
done < <(grep -rnE '#include "app/' game || true)

while IFS=: read -r file line text; do
  # engine/<folder>/detail/... may be included from engine/<folder>/ and tests/engine/<folder>/.
  folder=$(sed -E 's|.*"engine/([a-z_]+)/detail/.*|\1|' <<<"$text")
  case "$file" in
    engine/"$folder"/* | tests/engine/"$folder"/*) ;;
    *) report "$file:$line: includes another folder's internals: $text" ;;
  esac
done < <(grep -rnE '#include "engine/[a-z_]+/detail/' engine game app tests bench tools || true)

if [ "$status" -eq 0 ]; then echo "layering: engine/ never includes game/ or app/; no folder includes another's detail/"; fi
exit "$status"
