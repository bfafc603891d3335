#!/usr/bin/env bash
# Draws the store screenshots the metainfo lists (packaging/screenshots/) with the game's own screenshot
# step: a first start with the privacy question answered and the welcome bonus claimed, the main menu, the
# garage and the first level a moment after the gas went down. Headless, with a fixed frame time and seed,
# so the same build draws the same pictures.
#
#   tools/make_screenshots.sh [PROGRAM]   (default: build/default/app/tractor)
set -euo pipefail
cd "$(dirname "$0")/.."

program="${1:-build/default/app/tractor}"
out="$PWD/packaging/screenshots"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$out" "$scratch/data"
# No ad between the screens.
echo '{"type": "AdsSdkSettings", "fill": 0}' >"$scratch/data/Ads SDK.json"
cat >"$scratch/steps.txt" <<EOF
wait-active Ads Overlay/Screens/Privacy/Accept 10
click Ads Overlay/Screens/Privacy/Accept
wait-scene MainMenu 20
wait-active Canvas/Welcome Dialog/Card/Claim 5
click Canvas/Welcome Dialog/Card/Claim
# Until the coins have counted up.
wait 7
screenshot $out/main-menu.png
click Canvas/Garage
wait-scene Garage 20
wait 3
screenshot $out/garage.png
click Canvas/Move On/Play
wait-scene GamePlay 20
wait-active Canvas/Objective Screen/Card/OK 10
click Canvas/Objective Screen/Card/OK
key down w
wait 2.5
screenshot $out/driving.png
key up w
quit
EOF

env XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache" \
  "$program" --headless --data-dir "$scratch/data" --fixed-dt 0.0166 --seed 3 --size 1280x720 \
  --script "$scratch/steps.txt"
ls -l "$out"
