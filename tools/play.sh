#!/usr/bin/env bash
# Builds the game and plays it in a window. With no display, runs the
# headless demo instead and says where its screenshot is.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target tractor

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  out="${XDG_DATA_HOME:-$HOME/.local/share}/tractor/demo.png"
  mkdir -p "$(dirname "$out")"
  echo "play: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); running the headless demo"
  ./build/default/app/tractor --headless --autoplay --fixed-dt 0.0166 --frames 3000 --screenshot "$out" "$@"
  echo "play: the demo's last frame is in $out"
else
  exec ./build/default/app/tractor "$@"
fi
